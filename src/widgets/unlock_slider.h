// The bottom panel with the unlock arrow.
#pragma once

#include <SDL.h>

class UnlockSlider {
public:
    UnlockSlider() = default;
    ~UnlockSlider();

    SDL_Surface* background = nullptr;
    SDL_Surface* wallpaper = nullptr;  // not owned
    SDL_Surface* arrow = nullptr;
    bool panelDragging = false;
    bool arrowDragging = false;
    bool arrowReturning = false;
    int x = 0, y = 0;
    int arrowX = 0, arrowY = 0;

    void Create(SDL_Surface* wallpaper);
    bool HitTest(int px, int py) const;
    bool ArrowHitTest(int px, int py) const;
    void MoveBy(int dx, int dy);
    void MoveTo(int nx, int ny);
    void ArrowMoveBy(int dx);
    void ArrowMoveTo(int ax);
    void ReturnStep();
    void ShowHide(int direction);
    void Draw(SDL_Surface* target, bool update);
    void DrawArrow(SDL_Surface* target);
    int Height() const;
};

extern UnlockSlider unlockSlider;
