// TrueType text for the theme images, through SDL_ttf: whole lines composed
// onto a canvas, and single glyphs as coverage masks for the bitmap fonts.
#pragma once

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "canvas.h"

// An open TrueType font; closed with the object.
class TrueTypeFont {
public:
    TrueTypeFont(const std::string& path, int pointSize);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    bool IsOpen() const { return font_ != nullptr; }
    TTF_Font* Get() const { return font_; }
    int Height() const;

private:
    TTF_Font* font_;
};

// Coverage (0..1) of text rendered with antialiasing; empty when the text
// cannot be rendered.
struct CoverageMask {
    int width = 0;
    int height = 0;
    std::vector<float> coverage;
    float At(int x, int y) const { return coverage[y * width + x]; }
};

CoverageMask RenderCoverage(const TrueTypeFont& font, const std::string& utf8);
int TextWidth(const TrueTypeFont& font, const std::string& utf8);

// Draws a line of text with its top-left corner at (x, y).
void DrawText(Canvas& canvas, const TrueTypeFont& font, const std::string& utf8, int x, int y,
              const Rgba& colour);
// Draws a line of text centred on the point (cx, cy) (its line box, not its ink).
void DrawTextCentred(Canvas& canvas, const TrueTypeFont& font, const std::string& utf8, float cx,
                     float cy, const Rgba& colour);

// One character of a bitmap font: its coverage with the pen origin at column
// originX of the mask, and the pen advance.
struct GlyphImage {
    CoverageMask mask;
    int originX = 0;
    int advance = 0;
};
GlyphImage RenderGlyph(const TrueTypeFont& font, char character);
