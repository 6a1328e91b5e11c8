// The width and height of an image file, read from its format's own header
// before anything is decoded, for every format SDL_image 1.2 decodes. Each
// reader reads the fields that SDL_image's decoder of that format sizes its
// picture from (for a GIF the first image's, not the screen's; for an icon
// the bitmap header of the entry the decoder picks), so that the bound on
// pixels holds for what the decoder will allocate.
#pragma once

#include <SDL.h>

#include <string_view>

// Four megapixels: the largest theme image is a keyboard strip or a
// wallpaper, far below this; a 240x320 screen shows 76800 pixels.
constexpr long long kMaxImagePixels = 4LL * 1024 * 1024;

struct ImageSize {
    long long width = 0;
    long long height = 0;
    bool known = false;  // false: the header does not tell (cut short, malformed)
};

// Whether the size is known, positive and at most kMaxImagePixels pixels.
bool WithinPixelBound(const ImageSize& size);

// One format that SDL_image decodes: how it is recognised, how its size is
// read from its header and its decoder (SDL_image's, or for WebP one over
// libwebp).
struct ImageFormat {
    const char* name;
    int (*matches)(SDL_RWops* source);  // null for TGA, which has no signature
    ImageSize (*measure)(std::string_view data);
    // Decodes the file that `source` reads from and `data` holds.
    SDL_Surface* (*decode)(SDL_RWops* source, std::string_view data);
};

// The format of the file `source` reads from, recognised as SDL_image does,
// by its signature and in SDL_image's order; a file of no signature is taken
// as TGA (whose own header check then refuses what is not one). `source`
// is left at its start.
const ImageFormat& DetectImageFormat(SDL_RWops* source);

// The size that the decoder of `data`'s format will give, from its header.
ImageSize MeasureImage(std::string_view data);
