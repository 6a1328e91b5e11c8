// The draggable clock: time (large) and date (small) on a theme background.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform.h"
#include "widget_rules.h"

class ClockWidget : public WidgetBox {
public:
    ClockWidget() = default;
    ~ClockWidget();
    // Back to the state before Create: what the widget holds is freed and
    // every field has its first value again.
    void Reset();

    QString monthName;
    int year = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    SDL_Surface* timeText = nullptr;
    SDL_Surface* dateText = nullptr;
    TextFont* smallFont = nullptr;
    TextFont* bigFont = nullptr;
    bool dragging = false;

    void Create(int x, int y, SDL_Surface* wallpaper);
    void Refresh();
    void Redraw(SDL_Surface* target);
    void Compose(SDL_Surface* target, bool update);
    void MoveBy(int dx, int dy);
    void MoveTo(int nx, int ny);

    // Touch handling: a press on the clock starts a drag, every motion moves
    // it by the motion's (dx, dy) while the drag lasts, the release ends it.
    void Press(int px, int py);
    void Drag(int dx, int dy);
    void Release();

private:
    // Only Reset copies a widget (see WidgetBox).
    ClockWidget(const ClockWidget&) = default;
    ClockWidget& operator=(const ClockWidget&) = default;
};

extern ClockWidget clockWidget;
