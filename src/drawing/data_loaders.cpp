/*
 * Reads an image file whole into memory and decodes it there, while a font stays tied to its open
 * file.
 */
#include "data_loaders.h"

#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "data_file.h"

namespace {
bool HasSize(const SDL_Surface* image, const ImageSize& size) {
    return image->w == size.width && image->h == size.height;
}
}  // namespace

SDL_Surface* LoadImageData(const char* path) {
    std::string data;
    if (data_file::Read(path, data, kMaxImageFileBytes) != data_file::State::Loaded) {
        return nullptr;
    }
    // The source reads data's bytes in place, without a copy; the 16 MiB read limit keeps their
    // count within an int.
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!source) return nullptr;
    const ImageSize size = PngSize(data);
    SDL_Surface* image = WithinPixelBound(size) ? IMG_LoadPNG_RW(source) : nullptr;
    // IMG_LoadPNG_RW leaves the source open, whether it decoded or not.
    SDL_RWclose(source);
    if (image && !HasSize(image, size)) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    return image;
}

TTF_Font* OpenFontData(const char* path, int size) {
    FILE* stream = data_file::OpenStream(path);
    if (!stream) return nullptr;
    // The 1 makes the source close the stream with itself; if none was made, the stream must be
    // closed here.
    SDL_RWops* source = SDL_RWFromFP(stream, 1);
    if (!source) {
        std::fclose(stream);
        return nullptr;
    }
    // The font keeps reading from its source and closes it with itself.
    return TTF_OpenFontRW(source, 1, size);
}
