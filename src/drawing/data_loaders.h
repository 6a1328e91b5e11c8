// Loading theme images and fonts from data files. Both go through the
// data-file guard (only regular files, opened without blocking), and an image
// is measured from its header before it is decoded: one whose pixel count is
// above kMaxImagePixels is refused, so that a small file declaring a huge
// picture cannot exhaust the phone's memory (ending the lock screen that way
// would unlock the phone).
//
// Images are of any format SDL_image decodes (image_size.h reads the size of
// each from its own header); a decoded picture of another size than its
// header declared is refused too.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "image_size.h"

// A theme image file is at most this large; a larger one counts as missing.
constexpr size_t kMaxImageFileBytes = 16u * 1024 * 1024;

// The decoded image (as SDL_image gives it), or null when the file is
// missing, not a regular file, too large, of unknown size, above the pixel
// bound, cannot be decoded or decodes to another size than declared.
SDL_Surface* LoadImageData(const char* path);

// The font at path in the given size, or null as TTF_OpenFont.
TTF_Font* OpenFontData(const char* path, int size);
