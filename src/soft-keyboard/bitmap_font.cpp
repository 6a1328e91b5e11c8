// Bitmap fonts of the soft keyboard: glyph bounds read from the marker row of
// a font image, text measuring and drawing, and raw pixel reads.

// GetPixel's range check guards against a programming error; it stays on in
// every build type.
#undef NDEBUG
#include <cassert>

#include "sk_internal.h"
#include "theme_geometry.h"

namespace {
// Glyph g exists when the run after it was recorded.
bool GlyphExists(const BitmapFont* font, int glyph) {
    return glyph >= 0 && 2 * glyph + 3 < font->boundCount;
}

// The glyph index of a character, or -1 when it is drawn as a blank.
int GlyphOf(const BitmapFont* font, unsigned char code) {
    int glyph = static_cast<int>(code) - theme::kFirstGlyph;
    return GlyphExists(font, glyph) ? glyph : -1;
}

// Width of a blank (space, control code or missing glyph): that of glyph 0.
int BlankWidth(const BitmapFont* font) {
    return font->bounds[2] - font->bounds[1];
}

int GlyphWidth(const BitmapFont* font, int glyph) {
    return font->bounds[2 * glyph + 2] - font->bounds[2 * glyph + 1];
}

// A font without glyph 0 has no width for blanks either: it measures and
// draws nothing.
bool Usable(const BitmapFont* font) {
    return font && font->image && GlyphExists(font, 0);
}

void RecordMarkerRuns(BitmapFont* font) {
    SDL_Surface* image = font->image;
    Uint32 marker = SDL_MapRGB(image->format, theme::kMarkerR, theme::kMarkerG, theme::kMarkerB);
    int x = 0;
    while (x < image->w && font->boundCount + 2 <= kMaxFontBounds) {
        if (GetPixel(image, x, 0) != marker) {
            ++x;
            continue;
        }
        font->bounds[font->boundCount++] = x;
        while (x < image->w && GetPixel(image, x, 0) == marker)
            ++x;
        font->bounds[font->boundCount++] = x;
    }
}
}  // namespace

BitmapFont* MakeBitmapFont(SDL_Surface* image) {
    if (!image) return nullptr;
    BitmapFont* font = new BitmapFont();
    font->image = image;
    font->boundCount = 0;
    if (image->w < 1 || image->h < 1) return font;
    SDL_LockSurface(image);
    RecordMarkerRuns(font);
    Uint32 transparent = GetPixel(image, 0, image->h - 1);
    SDL_UnlockSurface(image);
    SetTransparentColour(image, transparent);
    return font;
}

void FreeBitmapFont(BitmapFont* font) {
    if (!font) return;
    SDL_FreeSurface(font->image);
    delete font;
}

int BitmapTextWidth(const BitmapFont* font, const char* text) {
    if (!text || !Usable(font)) return 0;
    int width = 0;
    for (const char* p = text; *p; ++p) {
        int glyph = GlyphOf(font, static_cast<unsigned char>(*p));
        width += glyph < 0 ? BlankWidth(font) : GlyphWidth(font, glyph);
    }
    return width;
}

int BitmapTextHeight(const BitmapFont* font) {
    if (!font || !font->image || font->image->h < 1) return 0;
    return font->image->h - 1;
}

namespace {
// Copies glyph g from the middle of the run before it to the middle of the
// run after it, placed so that the glyph proper starts at x.
void DrawGlyph(SDL_Surface* target, const BitmapFont* font, int glyph, int x, int y) {
    const int* b = font->bounds;
    int o = 2 * glyph + 1;
    int sourceLeft = (b[o - 1] + b[o]) / 2;
    SDL_Rect source;
    source.x = static_cast<Sint16>(sourceLeft);
    source.y = 1;
    source.w = static_cast<Uint16>((b[o + 1] + b[o + 2]) / 2 - sourceLeft);
    source.h = static_cast<Uint16>(BitmapTextHeight(font));
    SDL_Rect destination;
    destination.x = static_cast<Sint16>(static_cast<int>(x - (b[o] - b[o - 1]) * 0.5f));
    destination.y = static_cast<Sint16>(y);
    destination.w = 0;
    destination.h = 0;
    SDL_UpperBlit(font->image, &source, target, &destination);
}
}  // namespace

void BitmapDrawText(SDL_Surface* target, const BitmapFont* font, int x, int y, const char* text) {
    if (!target || !text || !Usable(font)) return;
    for (const char* p = text; *p && x <= target->w; ++p) {
        int glyph = GlyphOf(font, static_cast<unsigned char>(*p));
        if (glyph < 0) {
            x += BlankWidth(font);
            continue;
        }
        DrawGlyph(target, font, glyph, x, y);
        x += GlyphWidth(font, glyph);
    }
}

void SetTransparentColour(SDL_Surface* image, Uint32 key) {
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, key);
    const Uint32 alpha = image->format->Amask;
    if (alpha == 0 || image->format->BytesPerPixel != 4) return;
    SDL_LockSurface(image);
    for (int y = 0; y < image->h; ++y) {
        Uint32* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < image->w; ++x) {
            if ((row[x] & ~alpha) == (key & ~alpha)) row[x] &= ~alpha;
        }
    }
    SDL_UnlockSurface(image);
}

Uint32 GetPixel(SDL_Surface* Surface, int X, int Y) {
    assert(X >= 0);
    assert(X < Surface->w);
    assert(Y >= 0);
    assert(Y < Surface->h);
    const SDL_PixelFormat* format = Surface->format;
    Uint8* row = static_cast<Uint8*>(Surface->pixels) + Y * Surface->pitch;
    switch (format->BytesPerPixel) {
    case 1: return row[X];
    case 2: return reinterpret_cast<Uint16*>(row)[X];
    case 3: {
        Uint8* pixel = row + 3 * X;
        return SDL_MapRGB(Surface->format, pixel[format->Rshift / 8], pixel[format->Gshift / 8],
                          pixel[format->Bshift / 8]);
    }
    case 4: return reinterpret_cast<Uint32*>(row)[X];
    default: return static_cast<Uint32>(-1);
    }
}
