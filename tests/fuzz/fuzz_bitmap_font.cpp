// Fuzz target: the soft keyboard's bitmap fonts. An image of any size and
// pixels (the marker row scanned for glyph runs) is made into a font; texts
// are measured and drawn onto a screen-sized surface and at its edges.
// Nothing may read or write outside the images, and the measures hold.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sk_internal.h"

namespace {
constexpr Uint32 kCyan = 0x0000FFFF;  // marker colour in the masks below

// Reads bytes off the front of the fuzz input.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

SDL_Surface* MakeImage(Input& in) {
    const int w = 1 + in.byte() % 96;
    const int h = 1 + in.byte() % 24;
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00,
                                              0x000000FF, 0xFF000000);
    if (!image) std::abort();
    Uint32* pixels = static_cast<Uint32*>(image->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Mostly marker or not on the top row, so that runs form.
            const uint8_t b = in.byte();
            Uint32 value = (b & 1) ? kCyan : 0xFF000000u | (Uint32(b) * 0x010101u);
            pixels[y * image->pitch / 4 + x] = value | (y == 0 ? 0 : 0xFF000000u);
        }
    }
    return image;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    BitmapFont* font = MakeBitmapFont(MakeImage(in));
    if (!font || font->boundCount < 0 || font->boundCount > kMaxFontBounds ||
        font->boundCount % 2) {
        std::abort();
    }
    for (int i = 1; i < font->boundCount; ++i) {
        if (font->bounds[i] < font->bounds[i - 1]) std::abort();  // runs go left to right
    }
    const int x = static_cast<int8_t>(in.byte()) * 4;
    const int y = static_cast<int8_t>(in.byte()) * 3;
    const std::string text(reinterpret_cast<const char*>(in.data), in.size);

    if (BitmapTextHeight(font) != font->image->h - 1) std::abort();
    const int width = BitmapTextWidth(font, text.c_str());
    if (width < 0) std::abort();
    // Measuring is additive: a text is as wide as its two halves.
    const std::string first = text.substr(0, std::strlen(text.c_str()) / 2);
    const std::string second = text.c_str() + first.size();
    if (BitmapTextWidth(font, first.c_str()) + BitmapTextWidth(font, second.c_str()) != width) {
        std::abort();
    }

    SDL_Surface* screen =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 320, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!screen) std::abort();
    BitmapDrawText(screen, font, x, y, text.c_str());
    BitmapDrawText(screen, font, 239, 319, text.c_str());
    BitmapDrawText(screen, font, x, y, nullptr);
    SDL_FreeSurface(screen);
    FreeBitmapFont(font);
    return 0;
}
