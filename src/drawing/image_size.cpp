#include "image_size.h"

#include "gif_lzw.h"
#include "xcf_structure.h"

#include <SDL_image.h>
#include <png.h>
#include <webp/decode.h>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

namespace {
// Reads of a header's bytes. A read that reaches past the end of the data
// gives 0, which every reader below takes as "not known" (a zero size is
// refused) or checks against the data's length first.
using Offset = unsigned long long;  // offsets read from files may exceed size_t

unsigned Byte(std::string_view data, Offset at) {
    return at < data.size() ? static_cast<unsigned char>(data[at]) : 0u;
}

uint32_t Le16(std::string_view data, Offset at) {
    return Byte(data, at) | Byte(data, at + 1) << 8;
}

uint32_t Le32(std::string_view data, Offset at) {
    return Le16(data, at) | Le16(data, at + 2) << 16;
}

uint32_t Be16(std::string_view data, Offset at) {
    return Byte(data, at) << 8 | Byte(data, at + 1);
}

uint32_t Be32(std::string_view data, Offset at) {
    return Be16(data, at) << 16 | Be16(data, at + 2);
}

long long SignedLe16(std::string_view data, Offset at) {
    return static_cast<int16_t>(Le16(data, at));
}

long long SignedLe32(std::string_view data, Offset at) {
    return static_cast<int32_t>(Le32(data, at));
}

bool Has(std::string_view data, Offset at, Offset length) {
    return at <= data.size() && length <= data.size() - at;
}

bool TextAt(std::string_view data, Offset at, std::string_view text) {
    return Has(data, at, text.size()) && data.substr(at, text.size()) == text;
}

ImageSize PngSize(std::string_view data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageSize size;
    if (png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        size = {image.width, image.height, true};
    }
    png_image_free(&image);
    return size;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

void LeaveJpeg(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

ImageSize JpegSize(std::string_view data) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveJpeg;
    ImageSize size;
    if (setjmp(errors.escape) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<unsigned long>(data.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            size = {info.image_width, info.image_height, true};
        }
    }
    jpeg_destroy_decompress(&info);
    return size;
}

// The bitmap header after a BMP's 14-byte file header starts with its own
// length: 12 bytes (OS/2) hold 16-bit sizes, 40 or more 32-bit ones (a
// negative height for rows stored top-down).
ImageSize BmpSize(std::string_view data) {
    const uint32_t headerLength = Le32(data, 14);
    if (headerLength == 12) return {Le16(data, 18), Le16(data, 20), Has(data, 18, 4)};
    if (headerLength < 40 || !Has(data, 18, 8)) return {};
    const long long height = SignedLe32(data, 22);
    return {SignedLe32(data, 18), height < 0 ? -height : height, true};
}

// An icon or cursor directory (6 bytes, then 16 per entry): the decoder
// takes the entry with the most colours (0 counting as 256; the first of
// equals) and sizes the picture from the 40-byte bitmap header at its
// offset, whose height covers the colours and the mask, twice the picture's.
ImageSize IconSize(std::string_view data) {
    const Offset count = Le16(data, 4);
    if (!Has(data, 6, count * 16)) return {};
    unsigned mostColours = 0;
    Offset bitmap = 0;
    for (Offset entry = 6; entry < 6 + count * 16; entry += 16) {
        const unsigned colours = Byte(data, entry + 2) ? Byte(data, entry + 2) : 256;
        if (colours > mostColours) {
            mostColours = colours;
            bitmap = Le32(data, entry + 12);
        }
    }
    if (Le32(data, bitmap) != 40 || !Has(data, bitmap, 12)) return {};
    return {SignedLe32(data, bitmap + 4), SignedLe32(data, bitmap + 8) / 2, true};
}

// Past a GIF extension (`at` is its label): data blocks, each a length byte
// and that many bytes, up to an empty one. The decoder takes the first block
// of a graphic control extension (0xf9) whatever its length, even empty.
Offset SkipGifExtension(std::string_view data, Offset at) {
    constexpr unsigned kGraphicControl = 0xf9;
    if (Byte(data, at++) == kGraphicControl) at += 1 + Byte(data, at);
    for (unsigned length = 1; length != 0 && at < data.size(); at += 1 + length) {
        length = Byte(data, at);
    }
    return at;
}

// The image's LZW stream after a GIF image descriptor (and its local colour
// table), as the decoder will take it (gif_lzw.h).
bool LzwFits(std::string_view data, Offset descriptor) {
    const unsigned flags = Byte(data, descriptor + 8);
    const Offset table = (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u;
    const long long pixels =
        static_cast<long long>(Le16(data, descriptor + 4)) * Le16(data, descriptor + 6);
    return GifLzwDecodesSafely(data, descriptor + 9 + table, pixels);
}

// A GIF: the screen descriptor (its global colour table follows when the top
// bit of byte 10 is set), then extensions ('!') until the first image
// descriptor (','). The decoder sizes the picture from that image (width and
// height at its bytes 4-7), not from the screen, and skips any other byte.
ImageSize GifSize(std::string_view data) {
    const unsigned flags = Byte(data, 10);
    Offset at = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u);
    while (at < data.size()) {
        const char introducer = data[at++];
        if (introducer == ';') return {};  // the end, and no image
        if (introducer == '!') {
            at = SkipGifExtension(data, at);
        } else if (introducer == ',') {
            return {Le16(data, at + 4), Le16(data, at + 6), Has(data, at, 9) && LzwFits(data, at)};
        }
    }
    return {};
}

// A PCX: a 128-byte header with the picture's corners (signed 16-bit) at
// bytes 4 to 11.
ImageSize PcxSize(std::string_view data) {
    return {SignedLe16(data, 8) - SignedLe16(data, 4) + 1,
            SignedLe16(data, 10) - SignedLe16(data, 6) + 1, Has(data, 0, 128)};
}

// The next decimal number of a PNM header, after white space and '#'
// comments (to the line's end), or -1. The decoder takes any character
// after white space as a digit and ends a number at any non-digit, which it
// swallows: only digits followed by white space read the same both ways.
long long PnmNumber(std::string_view data, Offset& at) {
    while (at < data.size() && (std::isspace(Byte(data, at)) || data[at] == '#')) {
        if (data[at] == '#') {
            while (at < data.size() && data[at] != '\n' && data[at] != '\r')
                ++at;
        } else {
            ++at;
        }
    }
    constexpr int kMostDigits = 9;  // stays within the decoder's int
    long long number = 0;
    int digits = 0;
    for (; at < data.size() && std::isdigit(Byte(data, at)); ++at, ++digits) {
        if (digits < kMostDigits) number = number * 10 + (data[at] - '0');
    }
    const bool ended = at < data.size() && std::isspace(Byte(data, at));
    return digits > 0 && digits <= kMostDigits && ended ? number : -1;
}

// PBM, PGM and PPM ("P1" to "P6", text or raw): the width and the height
// are the first two numbers after the signature.
ImageSize PnmSize(std::string_view data) {
    Offset at = 2;
    const long long width = PnmNumber(data, at);
    const long long height = PnmNumber(data, at);
    return {width, height, width >= 0 && height >= 0};
}

// A TIFF: "II" (little-endian) or "MM" (big-endian), 42, then the offset of
// the first image's directory: a count and 12-byte entries of tag, type,
// count and value. ImageWidth (256) and ImageLength (257) are one SHORT (3)
// or LONG (4) each. The decoder holds one whole tile (TileWidth 322,
// TileLength 323) in memory, so a tile above the pixel bound leaves the
// size unknown.
struct TiffDirectory {
    std::string_view data;
    bool bigEndian;
    Offset at;

    uint32_t U16(Offset where) const { return bigEndian ? Be16(data, where) : Le16(data, where); }
    uint32_t U32(Offset where) const { return bigEndian ? Be32(data, where) : Le32(data, where); }

    // The tag's one SHORT or LONG value, 0 when absent, -1 when of another
    // form or given twice (which of the two the decoder keeps is its own
    // affair).
    long long Value(unsigned tag) const {
        const Offset count = U16(at);
        if (!Has(data, at + 2, count * 12)) return -1;
        long long value = 0;
        for (Offset entry = at + 2; entry < at + 2 + count * 12; entry += 12) {
            if (U16(entry) != tag) continue;
            const unsigned type = U16(entry + 2);
            if (value != 0 || U32(entry + 4) != 1 || (type != 3 && type != 4)) return -1;
            value = type == 3 ? U16(entry + 8) : U32(entry + 8);
        }
        return value;
    }
};

ImageSize TiffSize(std::string_view data) {
    const bool bigEndian = Byte(data, 0) == 'M';
    const TiffDirectory first{data, bigEndian, bigEndian ? Be32(data, 4) : Le32(data, 4)};
    const long long width = first.Value(256);
    const long long height = first.Value(257);
    const long long tileWidth = first.Value(322);
    const long long tileHeight = first.Value(323);
    const bool tilesFit =
        tileWidth >= 0 && tileHeight >= 0 &&
        WithinPixelBound({std::max(tileWidth, 1LL), std::max(tileHeight, 1LL), true});
    return {width, height, width >= 0 && height >= 0 && tilesFit};
}

// An XCF: "gimp xcf " and a version (14 bytes), then the canvas width and
// height (big-endian 32-bit), the size of the picture and of the surface
// each layer is drawn into. The size counts as known only for a file that
// the decoder can take without harm (xcf_structure.h).
ImageSize XcfSize(std::string_view data) {
    return {Be32(data, 14), Be32(data, 18), Has(data, 14, 8) && XcfDecodesSafely(data)};
}

// SDL_image's XCF decoder on the file followed by the zero bytes it may read
// for a last tile.
SDL_Surface* DecodeXcf(SDL_RWops*, std::string_view data) {
    std::string padded(data);
    padded.append(kXcfTilePadding, '\0');
    SDL_RWops* source = SDL_RWFromConstMem(padded.data(), static_cast<int>(padded.size()));
    if (!source) return nullptr;
    SDL_Surface* image = IMG_LoadXCF_RW(source);
    SDL_RWclose(source);
    return image;
}

// Whether the decoder takes a colour for the XPM colour line `line` (after
// its key and one blank): a pair of a kind other than 's' (symbolic) and a
// "#" value or one of its few colour names. Only what it surely takes counts.
bool XpmColourTaken(std::string_view line) {
    static const char* const kNames[] = {"none", "black", "white", "red", "green", "blue"};
    std::istringstream pairs{std::string(line)};
    std::string kind, colour;
    while (pairs >> kind >> colour) {
        if (kind == "s") continue;
        std::transform(colour.begin(), colour.end(), colour.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (colour[0] == '#' ||
            std::find(std::begin(kNames), std::end(kNames), colour) != std::end(kNames)) {
            return true;
        }
    }
    return false;
}

// Whether the XPM holds every line its decoder reads after the values line
// (ending at `at`): each colour line up to its closing quote, then each
// pixel line as `perPixel` bytes a pixel and three more after its opening
// quote. The decoder goes on with no line when the file ends early, and
// with one character a pixel of a palette picture looks each pixel up
// without a check: each must be a key of a colour it took.
bool XpmLinesPresent(std::string_view data, size_t at, long long colours, long long width,
                     long long perPixel, long long rows) {
    const bool lookedUpBlindly = perPixel == 1 && colours <= 256;
    bool taken[256] = {};
    for (long long i = 0; i < colours; ++i) {
        const size_t open = data.find('"', at);
        if (open == data.npos) return false;
        at = data.find('"', open + 1);
        if (at == data.npos) return false;
        const std::string_view line = data.substr(open + 1, at++ - open - 1);
        if (line.size() <= static_cast<size_t>(perPixel)) return false;
        if (lookedUpBlindly && XpmColourTaken(line.substr(perPixel + 1))) {
            taken[static_cast<unsigned char>(line[0])] = true;
        }
    }
    for (long long y = 0; y < rows; ++y) {
        at = data.find('"', at);
        if (at == data.npos || !Has(data, at + 1, width * perPixel + 3)) return false;
        const std::string_view row = data.substr(at + 1, width * perPixel);
        if (lookedUpBlindly && std::any_of(row.begin(), row.end(), [&](char key) {
                return !taken[static_cast<unsigned char>(key)];
            })) {
            return false;
        }
        at += 1 + width * perPixel + 3;
    }
    return true;
}

// An XPM: the decoder reads the values line from the first double-quoted
// string of the file: width, height, number of colours and characters per
// pixel. It allocates the colour table before reading it, so a table that
// the file cannot hold (each colour a quoted line of at least the
// characters per pixel) is refused, as is a file cut short.
ImageSize XpmSize(std::string_view data) {
    const size_t open = data.find('"');
    const size_t close = open == data.npos ? open : data.find('"', open + 1);
    if (close == data.npos) return {};
    const std::string values(data.substr(open + 1, close - open - 1));
    long long width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(values.c_str(), "%lld %lld %lld %lld", &width, &height, &colours, &perPixel) !=
        4) {
        return {};
    }
    constexpr long long kMostPerPixel = 16;
    const auto size = static_cast<long long>(data.size());
    const bool tableFits = colours > 0 && perPixel > 0 && perPixel <= kMostPerPixel &&
                           colours <= size / (perPixel + 2);
    const bool rowsFit = width > 0 && width <= size && height > 0;
    return {
        width, height,
        tableFits && rowsFit && XpmLinesPresent(data, close + 1, colours, width, perPixel, height)};
}

// The next line of a text header (up to '\n', without '\r'), as the XV
// decoder reads it: one of 1024 characters or more is not a line.
bool NextLine(std::string_view data, Offset& at, std::string& line) {
    constexpr size_t kLongestLine = 1023;
    line.clear();
    for (; at < data.size() && data[at] != '\n'; ++at) {
        if (data[at] != '\r') line += data[at];
        if (line.size() > kLongestLine) return false;
    }
    return at++ < data.size();
}

// An XV thumbnail: "P7 332", comment lines up to "#END_OF_COMMENTS", then a
// line with the width and the height.
ImageSize XvSize(std::string_view data) {
    Offset at = 0;
    std::string line;
    if (!NextLine(data, at, line) || line.compare(0, 6, "P7 332") != 0) return {};
    while (NextLine(data, at, line) && line.compare(0, 9, "#BUILTIN:") != 0) {
        if (line.compare(0, 16, "#END_OF_COMMENTS") != 0) continue;
        long long width = 0, height = 0;
        const bool read = NextLine(data, at, line) &&
                          std::sscanf(line.c_str(), "%lld %lld", &width, &height) == 2;
        return {width, height, read};
    }
    return {};
}

// An IFF picture (ILBM or PBM): "FORM", its length, the kind, then chunks
// (name, big-endian length, data padded to an even length) up to the
// pixels' "BODY". The decoder keeps the last "BMHD" header before it, whose
// first bytes hold the width and the height (big-endian 16-bit), and makes
// its picture's width a multiple of 16.
ImageSize LbmSize(std::string_view data) {
    constexpr Offset kBitmapHeaderBytes = 20;
    ImageSize size;
    for (Offset at = 12; Has(data, at, 8);
         at += 8 + ((Be32(data, at + 4) + Offset{1}) & ~Offset{1})) {
        if (TextAt(data, at, "BODY")) return size;
        if (TextAt(data, at, "BMHD")) {
            const bool whole =
                Be32(data, at + 4) >= kBitmapHeaderBytes && Has(data, at + 8, kBitmapHeaderBytes);
            size = {(Be16(data, at + 8) + 15) & ~15u, Be16(data, at + 10), whole};
        }
    }
    return {};  // no pixels
}

// A WebP: "RIFF", its length and "WEBP". Its frame (lossy "VP8 ", lossless
// "VP8L" or in an extended file, "VP8X") is measured by libwebp, which also
// decodes it; an animation is not decoded.
int IsWebp(SDL_RWops* source) {
    char head[12] = {};
    const int start = SDL_RWtell(source);
    const bool read = SDL_RWread(source, head, sizeof head, 1) == 1;
    SDL_RWseek(source, start, RW_SEEK_SET);
    const std::string_view data(head, sizeof head);
    return read && TextAt(data, 0, "RIFF") && TextAt(data, 8, "WEBP");
}

bool WebpFeatures(std::string_view data, WebPBitstreamFeatures& features) {
    return WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &features) ==
               VP8_STATUS_OK &&
           !features.has_animation;
}

ImageSize WebpSize(std::string_view data) {
    WebPBitstreamFeatures features;
    if (!WebpFeatures(data, features)) return {};
    return {features.width, features.height, true};
}

// SDL_image 1.2's own WebP decoder keeps its copy of the file for good (it
// never frees it) and takes only lossy files; this one decodes the same way,
// into a picture of RGB or RGBA bytes.
SDL_Surface* DecodeWebp(SDL_RWops*, std::string_view data) {
    WebPBitstreamFeatures features;
    if (!WebpFeatures(data, features)) return nullptr;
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
    const auto bytes = reinterpret_cast<const uint8_t*>(data.data());
    auto* const pixels = static_cast<uint8_t*>(image->pixels);
    const size_t length = static_cast<size_t>(image->pitch) * image->h;
    const bool decoded = (alpha ? WebPDecodeRGBAInto : WebPDecodeRGBInto)(
                             bytes, data.size(), pixels, length, image->pitch) != nullptr;
    if (decoded) return image;
    SDL_FreeSurface(image);
    return nullptr;
}

// A TGA has no signature: an 18-byte header with the image type at byte 2
// (colour-mapped, true colour or grey, raw or run-length coded) and the
// size at bytes 12 and 14.
ImageSize TgaSize(std::string_view data) {
    const unsigned type = Byte(data, 2) & ~8u;
    return {Le16(data, 12), Le16(data, 14), Has(data, 0, 18) && type >= 1 && type <= 3};
}

// SDL_image's decoder of a format, which reads from the source alone.
template <SDL_Surface* (*Decode)(SDL_RWops*)>
SDL_Surface* FromSource(SDL_RWops* source, std::string_view) {
    return Decode(source);
}

// SDL_image's order of recognition; TGA last, for any file of no signature.
const ImageFormat kFormats[] = {
    {"CUR", IMG_isCUR, IconSize, FromSource<IMG_LoadCUR_RW>},
    {"ICO", IMG_isICO, IconSize, FromSource<IMG_LoadICO_RW>},
    {"BMP", IMG_isBMP, BmpSize, FromSource<IMG_LoadBMP_RW>},
    {"GIF", IMG_isGIF, GifSize, FromSource<IMG_LoadGIF_RW>},
    {"JPG", IMG_isJPG, JpegSize, FromSource<IMG_LoadJPG_RW>},
    {"LBM", IMG_isLBM, LbmSize, FromSource<IMG_LoadLBM_RW>},
    {"PCX", IMG_isPCX, PcxSize, FromSource<IMG_LoadPCX_RW>},
    {"PNG", IMG_isPNG, PngSize, FromSource<IMG_LoadPNG_RW>},
    {"PNM", IMG_isPNM, PnmSize, FromSource<IMG_LoadPNM_RW>},
    {"TIF", IMG_isTIF, TiffSize, FromSource<IMG_LoadTIF_RW>},
    {"XCF", IMG_isXCF, XcfSize, DecodeXcf},
    {"XPM", IMG_isXPM, XpmSize, FromSource<IMG_LoadXPM_RW>},
    {"XV", IMG_isXV, XvSize, FromSource<IMG_LoadXV_RW>},
    {"WEBP", IsWebp, WebpSize, DecodeWebp},
    {"TGA", nullptr, TgaSize, FromSource<IMG_LoadTGA_RW>},
};
}  // namespace

bool WithinPixelBound(const ImageSize& size) {
    return size.known && size.width > 0 && size.height > 0 &&
           size.width <= kMaxImagePixels / size.height;
}

const ImageFormat& DetectImageFormat(SDL_RWops* source) {
    for (const ImageFormat& format : kFormats) {
        if (!format.matches || format.matches(source)) return format;
    }
    return kFormats[std::size(kFormats) - 1];
}

ImageSize MeasureImage(std::string_view data) {
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!source) return {};
    const ImageFormat& format = DetectImageFormat(source);
    SDL_RWclose(source);
    return format.measure(data);
}
