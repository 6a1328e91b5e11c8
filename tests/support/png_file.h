// A surface written as a PNG file (8-bit RGBA), as theme images are: the
// program decodes its theme images from PNG files only.
#pragma once

#include <SDL.h>
#include <png.h>

#include <string>

namespace png_file {

// 0 when written, as SDL_SaveBMP.
inline int Save(SDL_Surface* image, const std::string& path) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    SDL_PixelFormat rgba = {nullptr, 32, 4,          0,          0,          0,          0, 0,  8,
                            16,      24, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000, 0, 255};
#else
    SDL_PixelFormat rgba = {nullptr, 32, 4,          0,          0,          0,          0, 24, 16,
                            8,       0,  0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff, 0, 255};
#endif
    SDL_Surface* bytes = image ? SDL_ConvertSurface(image, &rgba, SDL_SWSURFACE) : nullptr;
    if (!bytes) return -1;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(bytes->w);
    png.height = static_cast<png_uint_32>(bytes->h);
    png.format = PNG_FORMAT_RGBA;
    const int written =
        png_image_write_to_file(&png, path.c_str(), 0, bytes->pixels, bytes->pitch, nullptr);
    SDL_FreeSurface(bytes);
    return written ? 0 : -1;
}

}  // namespace png_file
