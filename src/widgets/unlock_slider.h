// The bottom panel with the unlock arrow.
#pragma once

#include <SDL.h>

#include "widget_rules.h"

class UnlockSlider : public WidgetBox {
public:
    UnlockSlider() = default;
    ~UnlockSlider();
    // Back to the state before Create: what the widget holds is freed and
    // every field has its first value again.
    void Reset();

    SDL_Surface* arrow = nullptr;
    bool panelDragging = false;
    bool arrowDragging = false;
    bool arrowReturning = false;
    int arrowX = 0, arrowY = 0;

    void Create(SDL_Surface* wallpaper);
    bool ArrowHitTest(int px, int py) const;
    void MoveBy(int dx, int dy);
    void MoveTo(int nx, int ny);
    // Arrow moves report the unlock: true when the move asked for a place
    // beyond the arrow's right end (the arrow then rests at that end).
    [[nodiscard]] bool ArrowMoveBy(int dx);
    [[nodiscard]] bool ArrowMoveTo(int ax);
    // Whether a move of the arrow by dx would unlock.
    bool ArrowWouldUnlock(int dx) const;
    // Whether the arrow rests at its start.
    bool ArrowAtRest() const;
    // One step of the arrow's return glide; true when it unlocked.
    [[nodiscard]] bool ReturnStep();
    void ShowHide(int direction);
    // The configuration's geometry as it takes effect for the loaded images
    // (panel w x h, arrow aw x ah), so that the strip and the arrow stay on
    // the screen and the track's end can be reached:
    // WDG_UNLOCK / MinVisible, by ReadStripRows;
    int MinVisible() const;
    // WDG_UNLOCK / ArrowX, the arrow's rest, on the panel and leaving room
    // for a track as long as the arrow is wide (less on a panel too narrow);
    int RestX() const;
    // FONT / ArrowXMax, the track's right end, on the panel and at least the
    // arrow's width beyond its rest;
    int RightLimit() const;
    // WDG_UNLOCK / ArrowY, the arrow's row, with the arrow on the panel.
    int ArrowRow() const;
    void Draw(SDL_Surface* target, bool update);
    void DrawArrow(SDL_Surface* target);

    // Touch handling: a press on the arrow stops its return glide and starts
    // an arrow drag with the press pulse, a press elsewhere on the panel
    // starts a panel drag; every motion moves what is dragged (Drag reports
    // the unlock as ArrowMoveBy does); the release of a panel drag settles
    // the panel by the last motion's vertical direction (lastDy), the
    // release of the arrow sets it gliding back.
    void Press(int px, int py);
    [[nodiscard]] bool Drag(int dx, int dy);
    void Release(int lastDy);

private:
    // The arrow's rightmost place; a move beyond it unlocks.
    int ArrowRightEnd() const;
    // Only Reset copies a widget (see WidgetBox).
    UnlockSlider(const UnlockSlider&) = default;
    UnlockSlider& operator=(const UnlockSlider&) = default;
};

extern UnlockSlider unlockSlider;
