/*
 * Flattens an SDL surface into one byte string and builds a surface again from such a string.
 * Encode crops the picture, then appends header, palette and pixel rows without the surface's row
 * padding. Decode goes the other way, and checks the header and the exact length before it creates
 * or copies anything. That order matters: KnownSize and KnownFormat bound the numbers that
 * RowBytes, PaletteBytes and SetDisplayProperties then use unchecked.
 */
#include "wallpaper_message.h"

#include <algorithm>
#include <cstring>

namespace wallpaper_message {
namespace {
constexpr char kMagic[4] = {'V', 'W', 'P', '1'};

// The byte count must be the one SDL derives from the bit depth: Decode copies rows of
// `bytesPerPixel` into a surface made from `bitsPerPixel` alone, so a larger count would write
// past its rows.
bool KnownFormat(const MessageHeader& header) {
    const Uint32 bits = header.bitsPerPixel;
    const Uint32 bytes = header.bytesPerPixel;
    const bool sized = (bits == 8 && bytes == 1) || ((bits == 15 || bits == 16) && bytes == 2) ||
                       (bits == 24 && bytes == 3) || (bits == 32 && bytes == 4);
    // SDL gives every picture of 8 bits per pixel a palette (of indices, or
    // standing for its packed colours), and no other one.
    const bool palette =
        bits == 8 ? header.colours >= 1 && header.colours <= 256 : header.colours == 0;
    const Uint32 knownFlags = SDL_SRCCOLORKEY | SDL_SRCALPHA;
    // An alpha above 255 would lose its upper bits in SetDisplayProperties' cast to Uint8.
    return sized && palette && (header.flags & ~knownFlags) == 0 && header.alpha <= 255;
}

bool KnownSize(const MessageHeader& header) {
    return header.width >= 1 && header.width <= Uint32(kMaxWidth) && header.height >= 1 &&
           header.height <= Uint32(kMaxHeight);
}

// Packed length of a row, which can be less than a surface's pitch: 239 pixels of 3 bytes make 717
// bytes, while SDL pads the row to 720.
size_t RowBytes(const MessageHeader& header) {
    return size_t(header.width) * header.bytesPerPixel;
}

size_t PaletteBytes(const MessageHeader& header) {
    return size_t(header.colours) * sizeof(SDL_Color);
}

// Needs a header that passed KnownFormat: its limit of 256 colours keeps the copy inside the local
// array.
void SetDisplayProperties(SDL_Surface* image, const MessageHeader& header, const char* palette) {
    if (header.colours > 0) {
        SDL_Color colours[256];
        std::memcpy(colours, palette, PaletteBytes(header));
        // The surface keeps its palette of 256 entries, the message's first:
        // every index a pixel can hold has a colour.
        SDL_SetColors(image, colours, 0, static_cast<int>(header.colours));
    }
    // The flag decides, not the key's value, since 0 is a valid key.
    if (header.flags & SDL_SRCCOLORKEY) SDL_SetColorKey(image, SDL_SRCCOLORKEY, header.colourKey);
    // Called with the flag off too: SDL turns blending on for a new surface with an alpha mask,
    // and the original may have had it off.
    SDL_SetAlpha(image, header.flags & SDL_SRCALPHA, static_cast<Uint8>(header.alpha));
}
}  // namespace

std::string Encode(SDL_Surface* image) {
    if (!image) return {};
    const SDL_PixelFormat* format = image->format;
    MessageHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = Uint32(std::min(image->w, kMaxWidth));
    header.height = Uint32(std::min(image->h, kMaxHeight));
    header.bitsPerPixel = format->BitsPerPixel;
    header.bytesPerPixel = format->BytesPerPixel;
    header.masks[0] = format->Rmask;
    header.masks[1] = format->Gmask;
    header.masks[2] = format->Bmask;
    header.masks[3] = format->Amask;
    header.flags = image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA);
    header.colourKey = format->colorkey;
    header.alpha = format->alpha;
    header.colours = format->palette ? Uint32(format->palette->ncolors) : 0;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(header.colours ? format->palette->colors : nullptr),
                 PaletteBytes(header));
    // A surface that needs locking has valid pixels only while locked, so the pointer is read
    // after this. A failed lock gives an empty message, not one without its rows.
    if (SDL_LockSurface(image) != 0) return {};
    const char* pixels = static_cast<const char*>(image->pixels);
    for (Uint32 row = 0; row < header.height; ++row)
        bytes.append(pixels + size_t(row) * image->pitch, RowBytes(header));
    SDL_UnlockSurface(image);
    return bytes;
}

SDL_Surface* Decode(const std::string& bytes) {
    MessageHeader header;
    if (bytes.size() < sizeof header) return nullptr;
    // Copied out, because the string's bytes need not be aligned for Uint32 fields.
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || !KnownSize(header) ||
        !KnownFormat(header))
        return nullptr;
    const size_t pixelsAt = sizeof header + PaletteBytes(header);
    // With the size known to be exact, the copies below cannot read past the end. A 240x320
    // picture of 16 bits needs 52 header bytes + 480 * 320 = 153652.
    if (bytes.size() != pixelsAt + RowBytes(header) * header.height) return nullptr;
    SDL_Surface* image =
        SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(header.width),
                             static_cast<int>(header.height), static_cast<int>(header.bitsPerPixel),
                             header.masks[0], header.masks[1], header.masks[2], header.masks[3]);
    if (!image) return nullptr;
    SetDisplayProperties(image, header, bytes.data() + sizeof header);
    auto* pixels = static_cast<char*>(image->pixels);
    for (Uint32 row = 0; row < header.height; ++row)
        std::memcpy(pixels + size_t(row) * image->pitch,
                    bytes.data() + pixelsAt + RowBytes(header) * row, RowBytes(header));
    return image;
}

}  // namespace wallpaper_message
