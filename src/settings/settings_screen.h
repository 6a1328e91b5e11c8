// The settings page: constructing it opens and runs the page, destroying it
// slides the lock screen back and saves the settings.
#pragma once

#include <SDL.h>

#include "settings_list.h"

class SettingsScreen {
public:
    explicit SettingsScreen(SDL_Surface* wallpaper);
    ~SettingsScreen();
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    SDL_Event event;
    SettingsList list;
    SDL_Surface* page = nullptr;
    SDL_Surface* buttonImage = nullptr;
    SDL_Surface* buttonPressedImage = nullptr;
    bool buttonPressed = false;
    bool running = false;

    void run();
    void dispatchEvents();
    // Motions and releases with the time they were made (monotonic clock).
    void onMotion(const SDL_MouseMotionEvent& motion, Uint32 ms);
    void onTouchDown(int x, int y);
    void onTouchUp(int x, int y, Uint32 ms);
    // The touch ending now was too short for a finger's: it taps nothing.
    void dropTap();

    // The close button's left edge, centred on the screen.
    int buttonX() const;
    // True when (px, py) hits the close button. Without its image the strip
    // under the list stands in for it, so that the page can always be closed.
    bool buttonHit(int px, int py) const;

private:
    void closeLeftAlone();
    void restoreNormalDisplay();
    void composePage(SDL_Surface* wallpaper);
    int drawPage(SDL_Surface* wallpaper);
    void drawTitle();
    void slideIn(SDL_Surface* wallpaper);
    void slideOut();
    void drawButton(SDL_Surface* image);
};
