/*
 * Turns an image file into tightly packed RGBA bytes. LoadPixels checks that the file exists,
 * decodes it, has ToRgba convert it to one fixed layout and copies the rows out. Each surface is
 * freed once the next step no longer needs it, on the failure paths too, and the caller's pixels
 * change only on success.
 */
#include "image_pixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// Byte order of the target format: R, G, B, A in memory.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
constexpr Uint32 kRmask = 0xff000000, kGmask = 0x00ff0000, kBmask = 0x0000ff00, kAmask = 0x000000ff;
#else
constexpr Uint32 kRmask = 0x000000ff, kGmask = 0x0000ff00, kBmask = 0x00ff0000, kAmask = 0xff000000;
#endif

// A copy of surface in RGBA byte order, or null.
SDL_Surface* ToRgba(SDL_Surface* surface) {
    // The 1x1 surface exists just to lend its pixel format to the conversion.
    SDL_Surface* model =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, kRmask, kGmask, kBmask, kAmask);
    if (!model) return nullptr;
    SDL_Surface* copy = SDL_ConvertSurface(surface, model->format, SDL_SWSURFACE);
    SDL_FreeSurface(model);
    return copy;
}

}  // namespace

LoadStatus LoadPixels(const std::string& path, Pixels* pixels, std::string* error) {
    struct stat info;
    // Checking first separates an absent file from one that cannot be decoded; error stays
    // untouched here.
    if (stat(path.c_str(), &info) != 0) return LoadStatus::Missing;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        *error = IMG_GetError();
        return LoadStatus::Unreadable;
    }
    SDL_Surface* rgba = ToRgba(loaded);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        *error = SDL_GetError();
        return LoadStatus::Unreadable;
    }
    pixels->width = rgba->w;
    pixels->height = rgba->h;
    pixels->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // The surface's rows may be padded to a longer pitch, but the target has no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&pixels->rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return LoadStatus::Ok;
}
