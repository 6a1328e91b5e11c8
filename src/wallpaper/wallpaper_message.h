// The message in which the wallpaper helper hands its decoded picture back
// to the lock screen: the top-left region that the screen shows, with what
// the display conversion needs (pixel format, colour key, per-surface alpha
// and palette). Both ends are the same build on the same machine, so the
// fields are in the machine's own byte order.
//
// Layout: a MessageHeader, `colours` SDL_Color entries of the palette, then
// `height` rows of `width * bytesPerPixel` bytes each, nothing after them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

namespace wallpaper_message {

// The region handed back: the screen's size, from the picture's top-left
// corner.
constexpr int kMaxWidth = 240;
constexpr int kMaxHeight = 320;

struct MessageHeader {
    char magic[4];
    Uint32 width;
    Uint32 height;
    Uint32 bitsPerPixel;
    Uint32 bytesPerPixel;
    Uint32 masks[4];  // red, green, blue, alpha
    Uint32 flags;     // SDL_SRCCOLORKEY and SDL_SRCALPHA as the surface has them
    Uint32 colourKey;
    Uint32 alpha;
    Uint32 colours;  // palette entries; none but for 8 bits per pixel
};

// No message is longer: a full palette and 4 bytes per pixel.
constexpr size_t kMaxBytes =
    sizeof(MessageHeader) + 256 * sizeof(SDL_Color) + size_t(kMaxWidth) * kMaxHeight * 4;

// The message for the top-left region of `image` (at most kMaxWidth x
// kMaxHeight), or empty when `image` is null.
std::string Encode(SDL_Surface* image);

// The picture that `bytes` carries, or null unless it is a whole, well-formed
// message: known magic, a size within the region, a pixel format SDL can
// make, a palette only for 8 bits per pixel, and exactly the bytes its
// header announces.
SDL_Surface* Decode(const std::string& bytes);

}  // namespace wallpaper_message
