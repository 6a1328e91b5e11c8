// What the three lock-screen widgets (clock, info panel, unlock slider) have
// in common: drawing cut to the screen, repairing the wallpaper under a
// widget, the horizontal limit and the single update of a move, the
// one-pixel glide of a panel, and the configuration values they use for
// geometry and text.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "config_keys.h"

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
// Opens FONT / Path at the size of `sizeKey` (at most kMaxFontPoints); null
// when it cannot be opened.
TTF_Font* LoadWidgetFont(const IntKey& sizeKey);
// Renders `text` in the configured text colour; null (a line that draws
// nothing) when the font is missing or the text cannot be rendered.
SDL_Surface* RenderLine(TTF_Font* font, const char* text);

// Draws the rectangle (sx, sy, w, h) of `source` at (x, y) of `target`, cut
// to both surfaces; nothing when either is null or nothing is left.
void DrawPart(SDL_Surface* source, int sx, int sy, int w, int h, SDL_Surface* target, int x, int y);
// Draws the whole of `image` at (x, y) of `target`, cut to the target.
void DrawImage(SDL_Surface* image, int x, int y, SDL_Surface* target);
// Draws the wallpaper's area (x, y, w, h) back at its place on `target`.
void RepairWallpaper(SDL_Surface* wallpaper, int x, int y, int w, int h, SDL_Surface* target);

// Keeps a widget w pixels wide on the screen horizontally.
int LimitToScreenX(int nx, int w);
// Pushes the union of a widget's old and new areas (size w x h) to the
// display, cut to the screen.
void UpdateMoveArea(int oldX, int oldY, int newX, int newY, int w, int h);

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
