// The size of a PNG theme image, read from its header with libpng before
// anything is decoded, and the bound on the pixels of a theme image.
#pragma once

#include <string_view>

// Four megapixels: the largest theme image is a keyboard strip, far below
// this; a 240x320 screen shows 76800 pixels.
constexpr long long kMaxImagePixels = 4LL * 1024 * 1024;

struct ImageSize {
    long long width = 0;
    long long height = 0;
    bool known = false;  // false: not a PNG, or its header is cut short or malformed
};

// Whether the size is known, positive and at most kMaxImagePixels pixels.
bool WithinPixelBound(const ImageSize& size);

// The size in the PNG header of `data`.
ImageSize PngSize(std::string_view data);
