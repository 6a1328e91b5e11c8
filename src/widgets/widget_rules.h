// What the three lock-screen widgets (clock, info panel, unlock slider) have
// in common: the box each of them is (its image at a place on the screen,
// hit test, the tail of every move), drawing cut to the screen, repairing the
// wallpaper under a widget, the one-pixel glide of a panel, the configuration
// values they use for geometry and text, and how the clock meets the two
// panels.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <optional>

#include "config_keys.h"
#include "drawing_layer.h"

// Coordinates read from the configuration are kept within this distance of
// the screen, so that no sum of positions and sizes can overflow and every
// drawn position fits SDL's 16-bit rectangles.
constexpr int kCoordinateLimit = 30000;
// Font sizes are kept at or below this size: larger text could not be shown
// on the screen, and its rendering could need more memory than there is.
constexpr int kMaxFontPoints = 320;

// A geometry value (offset, limit, strip height) from the configuration,
// kept within +-kCoordinateLimit.
int ReadWidgetValue(const IntKey& key);
// A panel's MinVisible key as it takes effect for a panel `panelHeight` rows
// high: at least one row of the hidden panel stays on the screen for a
// finger to pull, and no more than the whole panel.
int ReadStripRows(const IntKey& key, int panelHeight);
// Opens FONT / Path at the size of `sizeKey`: the one rule for every font
// size of the program (the widgets and the settings page alike), a size
// below 1 is the key's default and none is above kMaxFontPoints. Null when
// the font cannot be opened.
TextFont* LoadConfiguredFont(const IntKey& sizeKey);
// Renders `text` in the configured text colour; null (a line that draws
// nothing) when the font is missing or the text cannot be rendered.
SDL_Surface* RenderLine(TextFont* font, const char* text);

// Draws the rectangle (sx, sy, w, h) of `source` at (x, y) of `target`, cut
// to both surfaces; nothing when either is null or nothing is left.
void DrawPart(SDL_Surface* source, int sx, int sy, int w, int h, SDL_Surface* target, int x, int y);
// Draws the whole of `image` at (x, y) of `target`, cut to the target.
void DrawImage(SDL_Surface* image, int x, int y, SDL_Surface* target);
// Draws the wallpaper's area (x, y, w, h) back at its place on `target`.
void RepairWallpaper(SDL_Surface* wallpaper, int x, int y, int w, int h, SDL_Surface* target);

// A plain drawn surface of w x h pixels in the stand-in's look (a filled
// rectangle with a border, theme_geometry.h). Null when it cannot be made.
SDL_Surface* DrawnStandIn(int w, int h);
// Loads the widget image `name`; when it is missing or cannot be loaded, a
// drawn stand-in of the default theme's size (w x h) takes its place, so
// that the widget keeps its size, its place and its drag.
SDL_Surface* LoadWidgetImage(const char* name, int w, int h);

// Keeps a widget w pixels wide on the screen horizontally.
int LimitToScreenX(int nx, int w);
// Keeps a widget's row ny between the rows top and bottom. Limits that cross
// (strips taller than the screen leaves) give bottom to a row below it and
// top to any other row.
int LimitRow(int ny, int top, int bottom);

// A widget's box: its background image drawn at (x, y) over the wallpaper.
// The image's size is the widget's size; without an image it is 0x0.
class WidgetBox {
public:
    WidgetBox() = default;
    ~WidgetBox();

    SDL_Surface* background = nullptr;
    SDL_Surface* wallpaper = nullptr;  // not owned
    int x = 0, y = 0;

    int Width() const;
    int Height() const;
    // Whether (px, py) lies on the box, all four edges included.
    bool HitTest(int px, int py) const;
    // Draws `image` (a line of text) at (imageX, imageY) of `target`, cut to
    // the rows fromRow .. toRow - 1 of the box (counted from its top) and to
    // its width: whatever a widget draws stays inside it, where its own
    // repairs cover it, whatever the font size.
    void DrawInside(SDL_Surface* image, int imageX, int imageY, int fromRow, int toRow,
                    SDL_Surface* target) const;
    // Whether (px, py) lies on `part`, an image drawn at (partX, partY) of
    // the box, all four edges included.
    bool PartHitTest(const SDL_Surface* part, int partX, int partY, int px, int py) const;

protected:
    // Copies share the surfaces they point to: only a widget's Reset makes
    // one, to take over what the widget holds and free it.
    WidgetBox(const WidgetBox&) = default;
    WidgetBox& operator=(const WidgetBox&) = default;

    // The tail of every move, once the widget's own limits have made (nx, ny)
    // its new place: nothing when that is where it is; otherwise the
    // wallpaper goes back under the old place, the widget is drawn at the
    // new one by drawWithoutUpdate(), and one rectangle, the union of both
    // places cut to the screen, goes to the display.
    template <class DrawWithoutUpdate>
    void PlaceAt(int nx, int ny, DrawWithoutUpdate drawWithoutUpdate);

private:
    void UpdateMoveArea(int oldX, int oldY) const;
};

template <class DrawWithoutUpdate>
void WidgetBox::PlaceAt(int nx, int ny, DrawWithoutUpdate drawWithoutUpdate) {
    if (nx == x && ny == y) return;
    const int oldX = x, oldY = y;
    RepairWallpaper(wallpaper, x, y, Width(), Height(), ScreenSurface.screen);
    x = nx;
    y = ny;
    drawWithoutUpdate();
    UpdateMoveArea(oldX, oldY);
}

// A panel's glide: one-pixel MoveBy steps of `step` rows while keepGoing()
// holds. It stops early when a step cannot move the panel, so that no
// configuration can make it loop forever.
template <class Panel, class Condition>
void GlidePanel(Panel& panel, int step, Condition keepGoing) {
    while (keepGoing()) {
        const int before = panel.y;
        panel.MoveBy(0, step);
        if (panel.y == before) return;
    }
}

// How the clock meets the two panels. The clock lives between the info panel
// above it and the unlock slider below it. A widget that comes towards a
// neighbour it is apart from stops against it; one that touches it may push
// it, with the neighbour's own MoveBy (the pushed widget keeps its own
// limits, the pusher still takes its full step); a clock that would end
// overlapping a panel it cannot push is held.

// The clock's new row for a move to row ny (its vertical limits applied),
// pushing a panel it touches that shows more than its strip; none when the
// clock is held and the whole move, sideways too, is refused.
std::optional<int> ClockRowAmongPanels(int ny);
// The info panel's new row for a move to row ny (its limits applied): it
// stops on the clock's top, or pushes the clock down while not fully shown.
int InfoPanelRowAboveClock(int ny);
// The unlock slider's new row for a move to row ny (its limits applied): it
// stops under the clock's bottom, or pushes the clock up while not fully
// shown.
int SliderRowBelowClock(int ny);
