// Loading theme images and fonts from data files. Both go through the
// data-file guard (only regular files, opened without blocking).
//
// Theme images are the package's own PNG files in data/ (the wallpaper,
// outside input, is decoded by the wallpaper helper instead: see
// wallpaper_loader.h). An image is measured from its PNG header before it is
// decoded: one whose pixel count is above kMaxImagePixels is refused, so
// that a small file declaring a huge picture cannot exhaust the phone's
// memory (ending the lock screen that way would unlock the phone). A file of
// another format is refused, and so is a decoded picture of another size
// than its header declared.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "image_size.h"

// A theme image file is at most this large; a larger one counts as missing.
constexpr size_t kMaxImageFileBytes = 16u * 1024 * 1024;

// The decoded image (as SDL_image gives it), or null when the file is
// missing, not a regular file, too large, not a PNG, above the pixel bound,
// cannot be decoded or decodes to another size than declared.
SDL_Surface* LoadImageData(const char* path);

// The font at path in the given size, or null as TTF_OpenFont.
TTF_Font* OpenFontData(const char* path, int size);
