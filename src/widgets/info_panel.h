// The top panel: the status line and the settings button.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

class InfoPanel {
public:
    InfoPanel() = default;
    ~InfoPanel();

    SDL_Surface* background = nullptr;
    SDL_Surface* wallpaper = nullptr;  // not owned
    SDL_Surface* button = nullptr;
    SDL_Surface* buttonPressedImage = nullptr;
    SDL_Surface* statusSurface = nullptr;
    int cable = 0;
    int charging = 0;
    char modeName[20] = {};
    char statusText[40] = {};
    int statusX = 0;
    int statusY = 0;
    TTF_Font* font = nullptr;
    int buttonX = 0;
    int buttonY = 0;
    bool dragging = false;
    bool buttonPressed = false;
    int x = 0, y = 0;

    void Create(SDL_Surface* wallpaper);
    void UpdateStatus();
    void RedrawWithBackground(SDL_Surface* target);
    void Draw(SDL_Surface* target, bool update);
    void DrawStatus(SDL_Surface* target);
    void DrawButton(SDL_Surface* target, bool pressed);
    bool HitTest(int px, int py) const;
    bool ButtonHitTest(int px, int py) const;
    void MoveBy(int dx, int dy);
    void MoveTo(int nx, int ny);
    void ShowHide(int direction);
    int Height() const;
};

extern InfoPanel infoPanel;
