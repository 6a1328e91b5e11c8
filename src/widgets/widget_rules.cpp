#include "widget_rules.h"

#include <algorithm>
#include <cstdlib>

#include "clock_widget.h"
#include "drawing_layer.h"
#include "info_panel.h"
#include "theme_geometry.h"
#include "unlock_slider.h"

int ReadWidgetValue(const IntKey& key) {
    return std::clamp(Read(key), -kCoordinateLimit, kCoordinateLimit);
}

int ReadStripRows(const IntKey& key, int panelHeight) {
    return ReadWithin(key, 1, panelHeight);
}

TextFont* LoadConfiguredFont(const IntKey& sizeKey) {
    char path[256];
    Read(keys::FontPath, path, sizeof path);
    return ScreenSurface.LoadFont(path, std::min(ReadAtLeast(sizeKey, 1), kMaxFontPoints));
}

SDL_Surface* RenderLine(TextFont* font, const char* text) {
    const TextColor color = ReadTextColor();
    return ScreenSurface.RenderText(font, text, color.r, color.g, color.b);
}

void DrawPart(SDL_Surface* source, int sx, int sy, int w, int h, SDL_Surface* target, int x,
              int y) {
    if (!source || !target) return;
    // Cut the source rectangle to the source surface, moving the
    // destination with it, then cut the destination to the target.
    const int left = std::max({0, sx, sx - x});
    const int top = std::max({0, sy, sy - y});
    const int right = std::min({source->w, sx + w, sx - x + target->w});
    const int bottom = std::min({source->h, sy + h, sy - y + target->h});
    if (right <= left || bottom <= top) return;
    SDL_Rect part = DrawingLayer::MakeRect(left, top, right - left, bottom - top);
    ScreenSurface.Blit(x + left - sx, y + top - sy, source, target, &part);
}

void DrawImage(SDL_Surface* image, int x, int y, SDL_Surface* target) {
    DrawPart(image, 0, 0, DrawingLayer::Width(image), DrawingLayer::Height(image), target, x, y);
}

void RepairWallpaper(SDL_Surface* wallpaper, int x, int y, int w, int h, SDL_Surface* target) {
    DrawPart(wallpaper, x, y, w, h, target, x, y);
}

SDL_Surface* DrawnStandIn(int w, int h) {
    SDL_Surface* surface = ScreenSurface.CreateSurface(w, h, 255);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, theme::kStandInBorderR, theme::kStandInBorderG,
                            theme::kStandInBorderB));
    SDL_Rect inside = DrawingLayer::MakeRect(1, 1, w - 2, h - 2);
    SDL_FillRect(surface, &inside,
                 SDL_MapRGB(surface->format, theme::kStandInFillR, theme::kStandInFillG,
                            theme::kStandInFillB));
    return surface;
}

SDL_Surface* LoadWidgetImage(const char* name, int w, int h) {
    SDL_Surface* image = LoadThemeImage(name);
    return image ? image : DrawnStandIn(w, h);
}

int LimitToScreenX(int nx, int w) {
    if (nx + w > kScreenWidth) return kScreenWidth - w;
    if (nx < 0) return 0;
    return nx;
}

int LimitRow(int ny, int top, int bottom) {
    if (ny > bottom) return bottom;
    if (ny < top) return top;
    return ny;
}

WidgetBox::~WidgetBox() {
    ScreenSurface.FreeSurface(background);
}

int WidgetBox::Width() const {
    return DrawingLayer::Width(background);
}

int WidgetBox::Height() const {
    return DrawingLayer::Height(background);
}

bool WidgetBox::HitTest(int px, int py) const {
    return PointOnRect(px, py, x, y, Width(), Height());
}

void WidgetBox::DrawInside(SDL_Surface* image, int imageX, int imageY, int fromRow, int toRow,
                           SDL_Surface* target) const {
    const int top = std::max(fromRow, 0);
    const int bottom = std::min(toRow, Height());
    if (bottom <= top) return;
    DrawPart(image, x - imageX, y + top - imageY, Width(), bottom - top, target, x, y + top);
}

bool WidgetBox::PartHitTest(const SDL_Surface* part, int partX, int partY, int px, int py) const {
    return PointOnRect(px, py, x + partX, y + partY, DrawingLayer::Width(part),
                       DrawingLayer::Height(part));
}

void WidgetBox::UpdateMoveArea(int oldX, int oldY) const {
    UpdateScreenRect(std::min(oldX, x), std::min(oldY, y), std::abs(x - oldX) + Width(),
                     std::abs(y - oldY) + Height());
}

namespace {
// A vertical meeting of a moving widget with a neighbour, measured along the
// direction in which the mover comes towards it (rows counted upwards when
// the neighbour lies above): the mover's facing edge before and after the
// move, and the neighbour's facing edge.
struct Approach {
    int from;
    int to;
    int edge;
};

// The mover's bottom edge towards a neighbour's top edge below it.
Approach TowardsBelow(int top, int newTop, int height, int neighbourTop) {
    return {top + height, newTop + height, neighbourTop};
}

// The mover's top edge towards a neighbour's bottom edge above it.
Approach TowardsAbove(int top, int newTop, int neighbourBottom) {
    return {-top, -newTop, -neighbourBottom};
}

enum class Meeting {
    Clear,        // the move does not reach the neighbour
    Stops,        // the mover was apart: it stops against the neighbour
    Touching,     // the mover was touching: it pushes, or the rule decides
    Overlapping,  // the mover already overlapped the neighbour
};

Meeting Meet(const Approach& a) {
    if (a.to <= a.edge) return Meeting::Clear;
    if (a.from < a.edge) return Meeting::Stops;
    if (a.from == a.edge) return Meeting::Touching;
    return Meeting::Overlapping;
}

// A panel seen from the clock: whether the clock may push it, that is
// whether the panel shows more than its strip.
bool InfoPanelShowsMoreThanStrip() {
    return infoPanel.y + infoPanel.Height() > infoPanel.MinVisible();
}
bool SliderShowsMoreThanStrip() {
    return kScreenHeight - unlockSlider.y > unlockSlider.MinVisible();
}

// The clock against one panel: a stop changes `ny`, a push moves the panel
// by the clock's step; false when the clock is held.
template <class Panel>
bool ClockMeetsPanel(const Approach& approach, int stopRow, bool panelPushable, Panel& panel,
                     int& ny) {
    switch (Meet(approach)) {
    case Meeting::Clear: return true;
    case Meeting::Stops: ny = stopRow; return true;
    case Meeting::Touching:
        if (!panelPushable) return false;
        panel.MoveBy(0, ny - clockWidget.y);
        return true;
    case Meeting::Overlapping: return false;
    }
    return false;
}

// A panel against the clock: the panel's new row; a stop holds it at
// `stopRow`, a touch while the panel is not fully shown pushes the clock.
int PanelMeetsClock(const Approach& approach, int stopRow, bool panelFullyShown, int oldY, int ny) {
    switch (Meet(approach)) {
    case Meeting::Stops: return stopRow;
    case Meeting::Touching:
        if (!panelFullyShown) clockWidget.MoveBy(0, ny - oldY);
        return ny;
    case Meeting::Clear:
    case Meeting::Overlapping: return ny;
    }
    return ny;
}
}  // namespace

std::optional<int> ClockRowAmongPanels(int ny) {
    const int y = clockWidget.y;
    const int h = clockWidget.Height();
    // A push of the first panel has taken place even when the second one
    // holds the clock.
    const int panelBottom = infoPanel.y + infoPanel.Height();
    const bool clearOfInfoPanel = ClockMeetsPanel(TowardsAbove(y, ny, panelBottom), panelBottom,
                                                  InfoPanelShowsMoreThanStrip(), infoPanel, ny);
    const int sliderTop = unlockSlider.y;
    const bool clearOfSlider = ClockMeetsPanel(TowardsBelow(y, ny, h, sliderTop), sliderTop - h,
                                               SliderShowsMoreThanStrip(), unlockSlider, ny);
    if (!clearOfInfoPanel || !clearOfSlider) return std::nullopt;
    return ny;
}

int InfoPanelRowAboveClock(int ny) {
    const int h = infoPanel.Height();
    const int clockTop = clockWidget.y;
    return PanelMeetsClock(TowardsBelow(infoPanel.y, ny, h, clockTop), clockTop - h,
                           infoPanel.y >= 0, infoPanel.y, ny);
}

int SliderRowBelowClock(int ny) {
    const int clockBottom = clockWidget.y + clockWidget.Height();
    return PanelMeetsClock(TowardsAbove(unlockSlider.y, ny, clockBottom), clockBottom,
                           kScreenHeight - unlockSlider.y >= unlockSlider.Height(), unlockSlider.y,
                           ny);
}
