#include "unlock_slider.h"

#include <algorithm>

#include "app.h"
#include "clock_widget.h"
#include "drawing_layer.h"
#include "widget_rules.h"

UnlockSlider::~UnlockSlider() {
    ScreenSurface.FreeSurface(background);
    ScreenSurface.FreeSurface(arrow);
}

void UnlockSlider::Create(SDL_Surface* wallpaperSurface) {
    background = LoadThemeImage("wdg_unlock/bg.png");
    arrow = LoadThemeImage("wdg_unlock/arrow.png");
    x = (kScreenWidth - DrawingLayer::Width(background)) / 2;
    y = kScreenHeight - ReadWidgetValue(keys::UnlockMinVisible);
    arrowX = ReadWidgetValue(keys::ArrowX);
    arrowY = ReadWidgetValue(keys::ArrowY);
    wallpaper = wallpaperSurface;
    Draw(ScreenSurface.screen, true);
}

bool UnlockSlider::HitTest(int px, int py) const {
    return PointOnRect(px, py, x, y, DrawingLayer::Width(background),
                       DrawingLayer::Height(background));
}

bool UnlockSlider::ArrowHitTest(int px, int py) const {
    return PointOnRect(px, py, x + arrowX, y + arrowY, DrawingLayer::Width(arrow),
                       DrawingLayer::Height(arrow));
}

void UnlockSlider::MoveBy(int dx, int dy) {
    MoveTo(x + dx, y + dy);
}

void UnlockSlider::MoveTo(int nx, int ny) {
    const int w = DrawingLayer::Width(background);
    const int h = DrawingLayer::Height(background);
    nx = LimitToScreenX(nx, w);
    const int hiddenY = kScreenHeight - ReadWidgetValue(keys::UnlockMinVisible);
    if (ny > hiddenY) {
        ny = hiddenY;
    } else if (ny < kScreenHeight - h) {
        ny = kScreenHeight - h;
    }

    // Rising against the clock: a panel coming from below stops there; one
    // that touches it while not fully shown pushes it up.
    const int clockBottom = clockWidget.y + clockWidget.Height();
    if (ny < clockBottom) {
        if (y > clockBottom) {
            ny = clockBottom;
        } else if (y == clockBottom && kScreenHeight - y < h) {
            clockWidget.MoveBy(0, ny - y);
        }
    }
    if (nx == x && ny == y) return;

    RepairWallpaper(wallpaper, x, y, w, h, ScreenSurface.screen);
    const int oldX = x, oldY = y;
    x = nx;
    y = ny;
    Draw(ScreenSurface.screen, false);
    UpdateMoveArea(oldX, oldY, x, y, w, h);
}

void UnlockSlider::ArrowMoveBy(int dx) {
    ArrowMoveTo(arrowX + dx);
}

void UnlockSlider::ArrowMoveTo(int ax) {
    const int aw = DrawingLayer::Width(arrow);
    const int rightEnd = ReadWidgetValue(keys::ArrowXMax) - aw;
    if (ax > rightEnd) {
        // Pushed past the right end: this is the unlock. The main loop ends
        // after its current pass.
        ax = rightEnd;
        app.running = false;
    } else {
        ax = std::max(ax, ReadWidgetValue(keys::ArrowX));
    }
    if (ax == arrowX) return;

    // The arrow's old area gets the wallpaper and the panel back; the new
    // arrow shows with the main loop's next flip.
    const int screenX = x + arrowX, screenY = y + arrowY;
    const int ah = DrawingLayer::Height(arrow);
    RepairWallpaper(wallpaper, screenX, screenY, aw, ah, ScreenSurface.screen);
    DrawPart(background, arrowX, arrowY, aw, ah, ScreenSurface.screen, screenX, screenY);
    arrowX = ax;
    DrawArrow(ScreenSurface.screen);
}

void UnlockSlider::ReturnStep() {
    if (arrowX == ReadWidgetValue(keys::ArrowX)) {
        arrowReturning = false;
        return;
    }
    const int speed = std::min(ReadAtLeast(keys::ArrowRetSpeed, 1), kCoordinateLimit);
    ArrowMoveBy(-speed);
}

void UnlockSlider::ShowHide(int direction) {
    const int h = DrawingLayer::Height(background);
    if (direction > 0) {
        GlidePanel(*this, 1,
                   [&] { return kScreenHeight - y > ReadWidgetValue(keys::UnlockMinVisible); });
    } else if (direction < 0) {
        GlidePanel(*this, -1, [&] { return kScreenHeight - y < h; });
    }
}

void UnlockSlider::Draw(SDL_Surface* target, bool update) {
    DrawImage(background, x, y, target);
    DrawArrow(target);
    if (update) {
        UpdateScreenRect(x, y, DrawingLayer::Width(background), DrawingLayer::Height(background));
    }
}

void UnlockSlider::DrawArrow(SDL_Surface* target) {
    DrawImage(arrow, x + arrowX, y + arrowY, target);
}

int UnlockSlider::Height() const {
    return DrawingLayer::Height(background);
}
