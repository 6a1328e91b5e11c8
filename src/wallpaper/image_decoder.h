// The helper's decoder: every format SDL_image 1.2 decodes, recognised by its
// signature in SDL_image's order (a file of no signature is taken as TGA,
// whose own header check refuses what is not one), and WebP over libwebp.
#pragma once

#include <SDL.h>

#include <string>

SDL_Surface* DecodeImage(const std::string& data);
