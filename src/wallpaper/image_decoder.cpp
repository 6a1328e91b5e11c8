#include "image_decoder.h"

#include <SDL_image.h>
#include <webp/decode.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {
// SDL_image's XCF decoder reads up to this many bytes for a layer's last
// tile, whether or not the file holds them: it is handed the file followed
// by as many zero bytes.
constexpr size_t kXcfTilePadding = 64 * 64 * 6;

int IsWebp(SDL_RWops* source) {
    char head[12] = {};
    const int start = SDL_RWtell(source);
    const bool read = SDL_RWread(source, head, sizeof head, 1) == 1;
    SDL_RWseek(source, start, RW_SEEK_SET);
    return read && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

// SDL_image 1.2's own WebP decoder takes only lossy files; this one decodes
// lossy and lossless ones (not animations) into RGB or RGBA bytes.
SDL_Surface* DecodeWebp(const std::string& data) {
    const auto bytes = reinterpret_cast<const uint8_t*>(data.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes, data.size(), &features) != VP8_STATUS_OK || features.has_animation)
        return nullptr;
    const bool alpha = features.has_alpha;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint32 masks[4] = {0x000000ff, 0x0000ff00, 0x00ff0000, alpha ? 0xff000000u : 0u};
#else
    const Uint32 shift = alpha ? 0 : 8;
    const Uint32 masks[4] = {0xff000000u >> shift, 0x00ff0000 >> shift, 0x0000ff00 >> shift,
                             alpha ? 0x000000ffu : 0u};
#endif
    SDL_Surface* image =
        SDL_CreateRGBSurface(SDL_SWSURFACE, features.width, features.height, alpha ? 32 : 24,
                             masks[0], masks[1], masks[2], masks[3]);
    if (!image) return nullptr;
    auto* const pixels = static_cast<uint8_t*>(image->pixels);
    const size_t length = static_cast<size_t>(image->pitch) * image->h;
    const bool decoded = (alpha ? WebPDecodeRGBAInto : WebPDecodeRGBInto)(
                             bytes, data.size(), pixels, length, image->pitch) != nullptr;
    if (decoded) return image;
    SDL_FreeSurface(image);
    return nullptr;
}

SDL_Surface* DecodeXcf(const std::string& data) {
    std::string padded(data);
    padded.append(kXcfTilePadding, '\0');
    SDL_RWops* source = SDL_RWFromConstMem(padded.data(), static_cast<int>(padded.size()));
    if (!source) return nullptr;
    SDL_Surface* image = IMG_LoadXCF_RW(source);
    SDL_RWclose(source);
    return image;
}

// SDL_image's decoder of a format, which reads from the file alone.
template <SDL_Surface* (*Decode)(SDL_RWops*)>
SDL_Surface* FromSource(const std::string& data) {
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!source) return nullptr;
    SDL_Surface* image = Decode(source);
    SDL_RWclose(source);
    return image;
}

struct ImageFormat {
    int (*matches)(SDL_RWops* source);  // null for TGA, which has no signature
    SDL_Surface* (*decode)(const std::string& data);
};

// SDL_image's order of recognition; TGA last, for any file of no signature.
const ImageFormat kFormats[] = {
    {IMG_isCUR, FromSource<IMG_LoadCUR_RW>},
    {IMG_isICO, FromSource<IMG_LoadICO_RW>},
    {IMG_isBMP, FromSource<IMG_LoadBMP_RW>},
    {IMG_isGIF, FromSource<IMG_LoadGIF_RW>},
    {IMG_isJPG, FromSource<IMG_LoadJPG_RW>},
    {IMG_isLBM, FromSource<IMG_LoadLBM_RW>},
    {IMG_isPCX, FromSource<IMG_LoadPCX_RW>},
    {IMG_isPNG, FromSource<IMG_LoadPNG_RW>},
    {IMG_isPNM, FromSource<IMG_LoadPNM_RW>},
    {IMG_isTIF, FromSource<IMG_LoadTIF_RW>},
    {IMG_isXCF, DecodeXcf},
    {IMG_isXPM, FromSource<IMG_LoadXPM_RW>},
    {IMG_isXV, FromSource<IMG_LoadXV_RW>},
    {IsWebp, DecodeWebp},
    {nullptr, FromSource<IMG_LoadTGA_RW>},
};

const ImageFormat& FormatOf(const std::string& data) {
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    const ImageFormat* found = &kFormats[std::size(kFormats) - 1];
    for (const ImageFormat& format : kFormats) {
        if (source && format.matches && format.matches(source)) {
            found = &format;
            break;
        }
    }
    if (source) SDL_RWclose(source);
    return *found;
}
}  // namespace

SDL_Surface* DecodeImage(const std::string& data) {
    return FormatOf(data).decode(data);
}
