// The draggable clock: time (large) and date (small) on a theme background.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform.h"

class ClockWidget {
public:
    ClockWidget() = default;
    ~ClockWidget();

    QString monthName;
    int year = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    SDL_Surface* background = nullptr;
    SDL_Surface* wallpaper = nullptr;  // not owned
    SDL_Surface* timeText = nullptr;
    SDL_Surface* dateText = nullptr;
    TTF_Font* smallFont = nullptr;
    TTF_Font* bigFont = nullptr;
    bool dragging = false;
    int x = 0, y = 0;

    void Create(int x, int y, SDL_Surface* wallpaper);
    void Refresh();
    void Redraw(SDL_Surface* target);
    void Compose(SDL_Surface* target, bool update);
    bool HitTest(int px, int py) const;
    void MoveBy(int dx, int dy);
    void MoveTo(int nx, int ny);
    int Height() const;
};

extern ClockWidget clockWidget;
