// The scrolling list of the settings page, with kinetic scrolling.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "setting_item.h"

// Keeps its rows by value beside the scroll state that dragging and the kinetic flow share; not
// copyable, since it frees its divider and font.
class SettingsList {
public:
    SettingsList() = default;
    ~SettingsList();
    SettingsList(const SettingsList&) = delete;
    SettingsList& operator=(const SettingsList&) = delete;

    SDL_Surface* backdrop = nullptr;  // not owned
    SDL_Surface* divider = nullptr;
    SettingItem items[20];
    TTF_Font* font = nullptr;
    bool tracking = false;
    bool dragging = false;
    bool flowing = false;
    bool atEdge = false;
    int x = 0, y = 0, width = 0, height = 0;
    int scrollPos = 0;
    // Set by draw; while it is below height, scrollBy moves nothing.
    int contentHeight = 0;
    int flowSpeed = 0;
    // The latest three moves, whose mean starts the flow: 6, 9 and 12 give 9.
    int recentDeltas[3] = {0, 0, 0};
    int deltaCount = 0;
    int itemCount = 0;

    void init(SDL_Surface* backdrop, int x, int y, int width, int height);
    void draw(SDL_Surface* target);
    // A positive delta lowers scrollPos: 30 takes it from 100 to 70.
    void scrollBy(int delta, bool update);
    void selfFlow(bool go);
    bool contains(int px, int py) const;
    void touchDown();
    void touchMove(int yrel);
    void touchUp(int releaseY);
};
