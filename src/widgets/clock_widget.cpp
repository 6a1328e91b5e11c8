#include "clock_widget.h"

#include <algorithm>
#include <cstdio>

#include "drawing_layer.h"
#include "info_panel.h"
#include "theme_geometry.h"
#include "unlock_slider.h"
#include "widget_rules.h"

ClockWidget::~ClockWidget() {
    ScreenSurface.FreeSurface(background);
    ScreenSurface.FreeSurface(timeText);
    ScreenSurface.FreeSurface(dateText);
    ScreenSurface.CloseFont(smallFont);
    ScreenSurface.CloseFont(bigFont);
}

void ClockWidget::Create(int startX, int startY, SDL_Surface* wallpaperSurface) {
    x = std::clamp(startX, -kCoordinateLimit, kCoordinateLimit);
    y = std::clamp(startY, -kCoordinateLimit, kCoordinateLimit);
    wallpaper = wallpaperSurface;
    background = LoadThemeImage("wdg_clock/bg.png");
    smallFont = LoadWidgetFont(keys::FontSmall);
    bigFont = LoadWidgetFont(keys::FontBig);
    Refresh();
}

void ClockWidget::Refresh() {
    const QTime now = QTime::currentTime();
    if (now.hour() == hour && now.minute() == minute) return;
    hour = now.hour();
    minute = now.minute();
    // The whole date is compared, so that a date that jumps by whole months
    // (a clock set after a long power-off) is shown too.
    const QDate today = QDate::currentDate();
    const QString month = QDate::monthName(today.month());
    if (today.day() != day || month != monthName || today.year() != year) {
        year = today.year();
        monthName = month;
        day = today.day();
    }
    Redraw(ScreenSurface.screen);
}

void ClockWidget::Redraw(SDL_Surface* target) {
    const int w = DrawingLayer::Width(background);
    const int h = DrawingLayer::Height(background);
    RepairWallpaper(wallpaper, x, y, w, h, target);
    char line[32];
    snprintf(line, sizeof line, "%d%d:%d%d", hour / 10, hour % 10, minute / 10, minute % 10);
    ScreenSurface.FreeSurface(timeText);
    timeText = RenderLine(bigFont, line);
    snprintf(line, sizeof line, "%d %s %d", day, monthName.latin1(), year);
    ScreenSurface.FreeSurface(dateText);
    dateText = RenderLine(smallFont, line);
    Compose(target, true);
}

void ClockWidget::Compose(SDL_Surface* target, bool update) {
    const int w = DrawingLayer::Width(background);
    DrawImage(background, x, y, target);
    DrawImage(timeText, x + (w - DrawingLayer::Width(timeText)) / 2, y, target);
    DrawImage(dateText, x + (w - DrawingLayer::Width(dateText)) / 2, y + theme::kClockDateOffset,
              target);
    if (update) UpdateScreenRect(x, y, w, DrawingLayer::Height(background));
}

bool ClockWidget::HitTest(int px, int py) const {
    return PointOnRect(px, py, x, y, DrawingLayer::Width(background),
                       DrawingLayer::Height(background));
}

void ClockWidget::MoveBy(int dx, int dy) {
    MoveTo(x + dx, y + dy);
}

void ClockWidget::MoveTo(int nx, int ny) {
    const int w = DrawingLayer::Width(background);
    const int h = DrawingLayer::Height(background);
    nx = LimitToScreenX(nx, w);
    const int topLimit = ReadWidgetValue(keys::InfoMinVisible);
    const int bottomStrip = ReadWidgetValue(keys::UnlockMinVisible);
    if (ny + h > kScreenHeight - bottomStrip) {
        ny = kScreenHeight - bottomStrip - h;
    } else if (ny < topLimit) {
        ny = topLimit;
    }

    // A move that would end overlapping a panel is refused as a whole
    // ("held"); a clock touching a panel that shows more than its strip
    // pushes it.
    bool held = false;
    const int panelBottom = infoPanel.y + infoPanel.Height();
    if (ny < panelBottom) {
        if (y > panelBottom) {
            ny = panelBottom;
        } else if (y == panelBottom && panelBottom > topLimit) {
            infoPanel.MoveBy(0, ny - y);
        } else {
            held = true;
        }
    }
    const int sliderTop = unlockSlider.y;
    if (ny + h > sliderTop) {
        if (y + h < sliderTop) {
            ny = sliderTop - h;
        } else if (y + h == sliderTop && kScreenHeight - sliderTop > bottomStrip) {
            unlockSlider.MoveBy(0, ny - y);
        } else {
            held = true;
        }
    }
    if (held || (nx == x && ny == y)) return;

    RepairWallpaper(wallpaper, x, y, w, h, ScreenSurface.screen);
    const int oldX = x, oldY = y;
    x = nx;
    y = ny;
    Compose(ScreenSurface.screen, false);
    UpdateMoveArea(oldX, oldY, x, y, w, h);
}

int ClockWidget::Height() const {
    return DrawingLayer::Height(background);
}
