#include "clock_widget.h"

#include <algorithm>
#include <cstdio>

#include "drawing_layer.h"
#include "info_panel.h"
#include "theme_geometry.h"
#include "unlock_slider.h"

ClockWidget::~ClockWidget() {
    ScreenSurface.FreeSurface(timeText);
    ScreenSurface.FreeSurface(dateText);
    ScreenSurface.CloseFont(smallFont);
    ScreenSurface.CloseFont(bigFont);
}

void ClockWidget::Reset() {
    // The copy takes over what the widget holds and frees it as it goes.
    const ClockWidget held = *this;
    *this = ClockWidget();
}

void ClockWidget::Create(int startX, int startY, SDL_Surface* wallpaperSurface) {
    x = std::clamp(startX, -kCoordinateLimit, kCoordinateLimit);
    y = std::clamp(startY, -kCoordinateLimit, kCoordinateLimit);
    wallpaper = wallpaperSurface;
    background = LoadWidgetImage("wdg_clock/bg.png", theme::kClockWidth, theme::kClockHeight);
    smallFont = LoadConfiguredFont(keys::FontSmall);
    bigFont = LoadConfiguredFont(keys::FontBig);
    Refresh();
}

void ClockWidget::Refresh() {
    const QTime now = QTime::currentTime();
    // The whole date is compared, so that a date that jumps by whole months
    // (a clock set after a long power-off) is shown too, and also when the
    // time of day stays (the wall clock set by whole days).
    const QDate today = QDate::currentDate();
    const QString month = QDate::monthName(today.month());
    const bool newDate = today.day() != day || month != monthName || today.year() != year;
    if (now.hour() == hour && now.minute() == minute && !newDate) return;
    hour = now.hour();
    minute = now.minute();
    if (newDate) {
        year = today.year();
        monthName = month;
        day = today.day();
    }
    Redraw(ScreenSurface.screen);
}

void ClockWidget::Redraw(SDL_Surface* target) {
    RepairWallpaper(wallpaper, x, y, Width(), Height(), target);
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
    const int w = Width();
    const int h = Height();
    // Each line keeps to its own rows: the time above the date, the date
    // above the clock's bottom, so that no font size smears the screen or
    // makes the lines overlap. A time line whose baseline would fall below
    // the date line's top is raised until it stands on it: the space above
    // the digits goes first.
    constexpr int dateTop = theme::kClockDateOffset;
    const int timeTop = y + std::min(0, dateTop - ScreenSurface.FontAscent(bigFont));
    DrawImage(background, x, y, target);
    DrawInside(timeText, x + (w - DrawingLayer::Width(timeText)) / 2, timeTop, 0, dateTop, target);
    DrawInside(dateText, x + (w - DrawingLayer::Width(dateText)) / 2, y + dateTop, dateTop, h,
               target);
    if (update) UpdateScreenRect(x, y, w, h);
}

void ClockWidget::MoveBy(int dx, int dy) {
    MoveTo(x + dx, y + dy);
}

// Between the strips of the two hidden panels, then as the panels allow.
void ClockWidget::MoveTo(int nx, int ny) {
    const int h = Height();
    const int topLimit = infoPanel.MinVisible();
    const int bottomLimit = kScreenHeight - unlockSlider.MinVisible() - h;
    const std::optional<int> row = ClockRowAmongPanels(LimitRow(ny, topLimit, bottomLimit));
    if (!row) return;
    PlaceAt(LimitToScreenX(nx, Width()), *row, [this] { Compose(ScreenSurface.screen, false); });
}

void ClockWidget::Press(int px, int py) {
    if (HitTest(px, py)) dragging = true;
}

void ClockWidget::Drag(int dx, int dy) {
    if (dragging) MoveBy(dx, dy);
}

void ClockWidget::Release() {
    dragging = false;
}
