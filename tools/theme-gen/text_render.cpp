/*
 * Renders text with SDL_ttf and hands it on as coverage values, which the callers tint and blend
 * themselves. Both drawing functions end in RenderCoverage, and RenderGlyph adds the pen metrics a
 * bitmap font needs. A font that failed to open does not raise an error: it measures as zero and
 * draws nothing, so callers that care must check IsOpen.
 */
#include "text_render.h"

#include <algorithm>
#include <cmath>

// TTF_OpenFont returns null on failure, which is what IsOpen tests. SDL_ttf must be initialised
// before this and must stay so until the destructor has run.
TrueTypeFont::TrueTypeFont(const std::string& path, int pointSize)
    : font_(TTF_OpenFont(path.c_str(), pointSize)) {}

TrueTypeFont::~TrueTypeFont() {
    if (font_) TTF_CloseFont(font_);
}

int TrueTypeFont::Height() const {
    return font_ ? TTF_FontHeight(font_) : 0;
}

CoverageMask RenderCoverage(const TrueTypeFont& font, const std::string& utf8) {
    CoverageMask mask;
    if (!font.IsOpen() || utf8.empty()) return mask;
    // Just the alpha channel is read below, where SDL_ttf puts the antialiased coverage, so the
    // text colour given here has no effect.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font.Get(), utf8.c_str(), SDL_Color{255, 255, 255, 0});
    if (!surface) return mask;
    mask.width = surface->w;
    mask.height = surface->h;
    mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
    SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    for (int y = 0; y < surface->h; ++y) {
        // Rows are found through pitch, in bytes, because a surface may pad its rows beyond the
        // visible width.
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            mask.coverage[y * mask.width + x] =
                ((row[x] & format->Amask) >> format->Ashift) / 255.0f;
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

int TextWidth(const TrueTypeFont& font, const std::string& utf8) {
    int w = 0, h = 0;
    if (!font.IsOpen() || TTF_SizeUTF8(font.Get(), utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

void DrawText(Canvas& canvas, const TrueTypeFont& font, const std::string& utf8, int x, int y,
              const Rgba& colour) {
    // If rendering fails the mask is 0x0 and the loops do nothing.
    CoverageMask mask = RenderCoverage(font, utf8);
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx)
            canvas.Blend(x + mx, y + my, colour, mask.At(mx, my));
}

void DrawTextCentred(Canvas& canvas, const TrueTypeFont& font, const std::string& utf8, float cx,
                     float cy, const Rgba& colour) {
    // Halves are kept as floats until the final rounding: a text 33 wide centred on 100 starts at
    // 83.5, which rounds to 84.
    int x = static_cast<int>(std::lround(cx - TextWidth(font, utf8) / 2.0f));
    int y = static_cast<int>(std::lround(cy - font.Height() / 2.0f));
    DrawText(canvas, font, utf8, x, y, colour);
}

// The character is passed on both as a code point and as a one-byte UTF-8 string, which agree just
// for ASCII. If the metrics cannot be read, the result is an empty mask with advance 0.
GlyphImage RenderGlyph(const TrueTypeFont& font, char character) {
    GlyphImage glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (!font.IsOpen() || TTF_GlyphMetrics(font.Get(), static_cast<Uint16>(character), &minX, &maxX,
                                           &minY, &maxY, &advance) != 0)
        return glyph;
    glyph.mask = RenderCoverage(font, std::string(1, character));
    // SDL_ttf starts the line at the leftmost ink when a glyph reaches left of
    // its pen position.
    glyph.originX = std::max(0, -minX);
    glyph.advance = advance;
    return glyph;
}
