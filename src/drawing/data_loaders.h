// Loading theme images and fonts from data files. Both go through the
// data-file guard (only regular files, opened without blocking), and an image
// is measured from its header before it is decoded: one whose pixel count is
// above kMaxImagePixels is refused, so that a small file declaring a huge
// picture cannot exhaust the phone's memory (ending the lock screen that way
// would unlock the phone).
//
// Images are PNG, JPEG, BMP or TGA, the formats whose size is read here (PNG
// and JPEG through libpng and libjpeg); a file of any other format counts as
// missing.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

// Four megapixels: the largest theme image is a keyboard strip or a
// wallpaper, far below this; a 240x320 screen shows 76800 pixels.
constexpr long long kMaxImagePixels = 4LL * 1024 * 1024;

// A theme image file is at most this large; a larger one counts as missing.
constexpr size_t kMaxImageFileBytes = 16u * 1024 * 1024;

// The decoded image (as SDL_image gives it), or null when the file is
// missing, not a regular file, too large, of another format, above the
// pixel bound or cannot be decoded.
SDL_Surface* LoadImageData(const char* path);

// The font at path in the given size, or null as TTF_OpenFont.
TTF_Font* OpenFontData(const char* path, int size);
