// Images of every format SDL_image decodes, written byte by byte here (the
// lossy WebP through ImageMagick when it is installed): each small picture
// loads at its size, each picture above the pixel bound is refused before
// decoding, and so is each header that hides its size (a small size where
// the decoder does not look, a size the file cannot hold, a header cut
// short).
#include <gtest/gtest.h>
#include <png.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data_loaders.h"
#include "drawing_layer.h"
#include "dummy_screen.h"
#include "test_files.h"

namespace {
using test_files::WorkPath;

// Just above the bound (4194304 pixels), written whole: decoding it would
// work, so only the bound refuses it.
constexpr int kAboveW = 2048, kAboveH = 2049;
// Far above it; only the header and a little data are written.
constexpr int kHugeW = 10000, kHugeH = 10000;

bool Whole(int w, int h) {
    return static_cast<long long>(w) * h <= 1LL * kAboveW * kAboveH;
}

// A grey level of a picture's pixel, below 0xc0 (a PCX byte above it would be
// a run length).
unsigned char Level(int x, int y) {
    return static_cast<unsigned char>((x * 7 + y * 13) % 0xc0);
}

struct Bytes {
    std::string s;
    Bytes& text(const std::string& t) {
        s += t;
        return *this;
    }
    Bytes& u8(unsigned v) {
        s += static_cast<char>(v & 0xff);
        return *this;
    }
    Bytes& le16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& le32(uint32_t v) { return le16(v & 0xffff).le16(v >> 16); }
    Bytes& be16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& be32(uint32_t v) { return be16(v >> 16).be16(v & 0xffff); }
    Bytes& zeros(size_t n) {
        s.append(n, '\0');
        return *this;
    }
};

void PutBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

uint32_t Crc32(const std::string& s, size_t at, size_t n) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = at; i < at + n; ++i) {
        crc ^= static_cast<unsigned char>(s[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::vector<unsigned char> GreyPixels(int w, int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = Level(x, y);
    return pixels;
}

// PNG through libpng; a huge one is a 1x1 picture whose IHDR is rewritten.
std::string Png(int w, int h) {
    const bool whole = Whole(w, h);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = whole ? w : 1;
    image.height = whole ? h : 1;
    image.format = PNG_FORMAT_GRAY;
    const std::vector<unsigned char> pixels = GreyPixels(image.width, image.height);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    PutBe32(out, 16, w);
    PutBe32(out, 20, h);
    PutBe32(out, 29, Crc32(out, 12, 17));
    return out;
}

// JPEG through libjpeg; a huge one is a 1x1 picture whose frame header is
// rewritten.
std::string Jpeg(int w, int h) {
    const bool whole = Whole(w, h);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = whole ? w : 1;
    info.image_height = whole ? h : 1;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    const std::vector<unsigned char> pixels = GreyPixels(info.image_width, info.image_height);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[info.next_scanline * info.image_width]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(memory), size);
    free(memory);
    const size_t frame = out.find("\xff\xc0");
    out[frame + 5] = static_cast<char>(h >> 8);
    out[frame + 6] = static_cast<char>(h);
    out[frame + 7] = static_cast<char>(w >> 8);
    out[frame + 8] = static_cast<char>(w);
    return out;
}

// 24-bit BMP, rows bottom-up padded to four bytes (top-down for a negative
// height), or with the 12-byte OS/2 header.
std::string Bmp(int w, int h, bool os2 = false) {
    const int rows = h < 0 ? -h : h;
    const int pitch = (w * 3 + 3) / 4 * 4;
    const int headerBytes = os2 ? 12 : 40;
    Bytes b;
    b.text("BM").le32(14 + headerBytes + pitch * rows).le32(0).le32(14 + headerBytes);
    if (os2) {
        b.le32(12).le16(w).le16(h).le16(1).le16(24);
    } else {
        b.le32(40).le32(w).le32(h).le16(1).le16(24).le32(0).le32(pitch * rows).zeros(16);
    }
    if (!Whole(w, rows)) return b.zeros(64).s;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < w; ++x)
            b.u8(Level(x, y)).u8(Level(x, y)).u8(Level(x, y));
        b.zeros(pitch - w * 3);
    }
    return b.s;
}

std::string BmpOs2(int w, int h) {
    return Bmp(w, h, true);
}
std::string BmpTopDown(int w, int h) {
    return Bmp(w, -h);
}

// An icon (type 1) or cursor (type 2) of one 8-bit entry; the directory's own
// one-byte sizes are `listedW` and `listedH`.
std::string Icon(int type, int w, int h, int listedW = 1, int listedH = 1) {
    const int pitch = (w + 3) / 4 * 4;
    const int maskPitch = (w + 31) / 32 * 4;
    Bytes b;
    b.le16(0).le16(type).le16(1);
    b.u8(listedW).u8(listedH).u8(0).u8(0).le16(1).le16(8).le32(0).le32(22);
    b.le32(40).le32(w).le32(h * 2).le16(1).le16(8).le32(0).le32(0).zeros(16);
    for (int i = 0; i < 256; ++i)
        b.u8(i).u8(i).u8(i).u8(0);
    if (!Whole(w, h)) return b.zeros(64).s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            b.u8(Level(x, y));
        b.zeros(pitch - w);
    }
    return b.zeros(static_cast<size_t>(maskPitch) * h).s;
}

std::string Ico(int w, int h) {
    return Icon(1, w, h);
}
std::string Cur(int w, int h) {
    return Icon(2, w, h);
}

// A GIF of two colours, its LZW codes (3 bits, least significant first)
// each pixel as a literal with a clear code before every second one, so that
// the code width never grows. The screen is `screenW` x `screenH`; the
// second code may be one beyond the decoder's table.
std::string Gif(int w, int h, int screenW, int screenH, bool codeBeyondTable = false) {
    Bytes b;
    b.text("GIF89a").le16(screenW).le16(screenH).u8(0x80).u8(0).u8(0);
    b.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
    b.text("!").u8(0xf9).u8(4).u8(0).le16(0).u8(0).u8(0);  // a graphic control extension
    b.text(",").le16(0).le16(0).le16(w).le16(h).u8(0).u8(2);
    std::string codes;
    uint32_t bits = 0;
    int count = 0;
    const auto put = [&](unsigned code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            codes += static_cast<char>(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    const long long pixels = Whole(w, h) ? static_cast<long long>(w) * h : 16;
    for (long long i = 0; i < pixels; ++i) {
        if (i % 2 == 0) put(4);
        // Code 7 comes where the next free code is 6.
        put(codeBeyondTable && i == 1 ? 7 : static_cast<unsigned>(i & 1));
    }
    put(5);
    if (count > 0) codes += static_cast<char>(bits);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const std::string block = codes.substr(at, 255);
        b.u8(block.size()).text(block);
    }
    return b.u8(0).text(";").s;
}

std::string GifOf(int w, int h) {
    return Gif(w, h, w, h);
}

// An 8-bit PCX, run-length coded (runs of up to 63 bytes), with its
// 256-colour palette at the end.
std::string Pcx(int w, int h) {
    Bytes b;
    b.u8(10).u8(5).u8(1).u8(8).le16(0).le16(0).le16(w - 1).le16(h - 1).le16(72).le16(72);
    b.zeros(48).u8(0).u8(1).le16(w).le16(1).zeros(58);
    if (!Whole(w, h)) return b.zeros(64).s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 63)
            b.u8(0xc0 | (w - x < 63 ? w - x : 63)).u8(Level(x, y));
    }
    b.u8(12);
    for (int i = 0; i < 256; ++i)
        b.u8(i).u8(i).u8(i);
    return b.s;
}

// A PCX header whose corners are signed: from (low, low) to (high, high).
std::string PcxCorners(int low, int high) {
    std::string out = Pcx(16, 16);
    const std::string corners = Bytes().le16(low).le16(low).le16(high).le16(high).s;
    return out.replace(4, 8, corners);
}

// PNM: P1 to P3 as text, P4 to P6 raw, with a comment in the header.
std::string Pnm(char kind, int w, int h) {
    const bool bitmap = kind == '1' || kind == '4';
    const int samples = (kind == '3' || kind == '6') ? 3 : 1;
    std::string out = std::string("P") + kind + "\n# a comment\n" + std::to_string(w) + " " +
                      std::to_string(h) + "\n" + (bitmap ? "" : "255\n");
    if (!Whole(w, h)) return out + std::string(64, '\0');
    const bool text = kind <= '3';
    for (int y = 0; y < h; ++y) {
        if (kind == '4') {
            out.append((w + 7) / 8, '\x55');
            continue;
        }
        for (int x = 0; x < w; ++x) {
            for (int s = 0; s < samples; ++s) {
                const unsigned v = bitmap ? (x + y) & 1 : Level(x, y);
                out += text ? std::to_string(v) + " " : std::string(1, static_cast<char>(v));
            }
        }
    }
    return out;
}

// An 8-bit grey, uncompressed TIFF of one strip in either byte order.
std::string Tiff(bool bigEndian, int w, int h, bool widthTwice = false) {
    Bytes b;
    const auto u16 = [&](unsigned v) -> Bytes& { return bigEndian ? b.be16(v) : b.le16(v); };
    const auto u32 = [&](uint32_t v) -> Bytes& { return bigEndian ? b.be32(v) : b.le32(v); };
    const auto entry = [&](unsigned tag, unsigned type, uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    const uint32_t pixels = Whole(w, h) ? static_cast<uint32_t>(w) * h : 64;
    const unsigned entries = widthTwice ? 10 : 9;
    b.text(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(entries);
    entry(256, 3, widthTwice ? 1 : w);
    if (widthTwice) entry(256, 4, w);
    entry(257, 4, h);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, 8 + 2 + entries * 12 + 4);
    entry(277, 3, 1);
    entry(278, 4, h);
    entry(279, 4, pixels);
    u32(0);
    const std::vector<unsigned char> grey = GreyPixels(Whole(w, h) ? w : 8, Whole(w, h) ? h : 8);
    return b.text(std::string(grey.begin(), grey.end())).s;
}

std::string TiffLittle(int w, int h) {
    return Tiff(false, w, h);
}
std::string TiffBig(int w, int h) {
    return Tiff(true, w, h);
}

// An XPM of two colours, one character per pixel.
std::string Xpm(int w, int h, int colours = 2) {
    std::string out = "/* XPM */\nstatic char *picture[] = {\n\"" + std::to_string(w) + " " +
                      std::to_string(h) + " " + std::to_string(colours) + " 1\",\n" +
                      "\"a c #102030\",\n\"b c #FFFFFF\",\n";
    if (!Whole(w, h)) return out;
    for (int y = 0; y < h; ++y) {
        out += '"';
        for (int x = 0; x < w; ++x)
            out += ((x + y) & 1) ? 'a' : 'b';
        out += "\",\n";
    }
    return out + "};\n";
}

// An XCF of one visible RGB layer in 64x64 tiles, raw or run-length coded
// (every pixel a run of one), and the faults that would harm the decoder.
struct XcfSpec {
    int w, h;
    bool runLength = false;
    int levelW = 0, levelH = 0;      // the level's size, when not the canvas's
    bool tilesOutOfOrder = false;    // a tile's length wraps around 32 bits
    bool runPastTile = false;        // a run longer than its tile
    unsigned compressionLength = 1;  // the decoder copies this many bytes
};

std::string XcfTile(const XcfSpec& spec, int tx, int ty, int tw, int th) {
    std::string bytes;
    for (int channel = 0; channel < 3; ++channel) {
        if (spec.runPastTile && channel == 0 && tx == 0 && ty == 0) {
            bytes += "\x7f\xea\x60\x11";  // a run of 60000 bytes of 0x11
            continue;
        }
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                if (spec.runLength) bytes += '\0';
                bytes += static_cast<char>(Level(tx * 64 + x, ty * 64 + y));
            }
    }
    if (spec.runLength) return bytes;
    std::string interleaved;  // raw tiles hold each pixel's bytes together
    const size_t pixels = bytes.size() / 3;
    for (size_t i = 0; i < pixels; ++i)
        for (int channel = 0; channel < 3; ++channel)
            interleaved += bytes[channel * pixels + i];
    return interleaved;
}

std::string Xcf(const XcfSpec& spec) {
    const int w = spec.w, h = spec.h;
    const int levelW = spec.levelW ? spec.levelW : w, levelH = spec.levelH ? spec.levelH : h;
    Bytes b;
    b.text("gimp xcf file").u8(0).be32(w).be32(h).be32(0);
    b.be32(17).be32(spec.compressionLength).u8(spec.runLength).zeros(spec.compressionLength - 1);
    b.be32(0).be32(0);  // end of properties
    const uint32_t layer = b.s.size() + 12;
    b.be32(layer).be32(0).be32(0);              // one layer, no channel
    b.be32(w).be32(h).be32(0).be32(1).u8(0);    // RGB, the name ""
    b.be32(8).be32(4).be32(1).be32(0).be32(0);  // visible, end of properties
    const uint32_t hierarchy = b.s.size() + 8;
    b.be32(hierarchy).be32(0);
    const bool whole = Whole(levelW, levelH);
    const int across = whole ? (levelW + 63) / 64 : 1;
    const int down = whole ? (levelH + 63) / 64 : 1;
    const uint32_t level = hierarchy + 20;
    b.be32(w).be32(h).be32(3).be32(level).be32(0);
    b.be32(levelW).be32(levelH);
    std::vector<std::string> tiles;
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx)
            tiles.push_back(XcfTile(spec, tx, ty, std::min(64, levelW - tx * 64),
                                    std::min(64, levelH - ty * 64)));
    std::vector<uint32_t> offsets;
    uint32_t at = level + 8 + 4 * (tiles.size() + 1);
    for (const std::string& tile : tiles) {
        offsets.push_back(at);
        at += tile.size();
    }
    if (spec.tilesOutOfOrder) std::swap(offsets[0], offsets[1]);
    for (uint32_t offset : offsets)
        b.be32(offset);
    b.be32(0);
    for (const std::string& tile : tiles)
        b.text(tile);
    return b.s;
}

std::string XcfOf(int w, int h) {
    return Xcf({w, h});
}

// An uncompressed IFF PBM (one byte per pixel, rows padded to 16 pixels)
// with a grey palette; `headers` lists the sizes of its BMHD chunks, the
// decoder keeping the last.
std::string Lbm(const std::vector<std::pair<int, int>>& headers) {
    Bytes chunks;
    for (const auto& [w, h] : headers) {
        chunks.text("BMHD").be32(20).be16(w).be16(h).be16(0).be16(0).u8(8).u8(0).u8(0).u8(0);
        chunks.be16(0).u8(1).u8(1).be16(w).be16(h);
    }
    chunks.text("CMAP").be32(768);
    for (int i = 0; i < 256; ++i)
        chunks.u8(i).u8(i).u8(i);
    const auto [w, h] = headers.back();
    const int pitch = (w + 15) / 16 * 16;
    const size_t body = Whole(w, h) ? static_cast<size_t>(pitch) * h : 64;
    chunks.text("BODY").be32(body);
    for (size_t i = 0; i < body; ++i)
        chunks.u8(Level(i % pitch, i / pitch));
    Bytes b;
    return b.text("FORM").be32(4 + chunks.s.size()).text("PBM ").text(chunks.s).s;
}

std::string LbmOf(int w, int h) {
    return Lbm({{w, h}});
}

// An XV thumbnail: 8-bit 3-3-2 colour, one byte per pixel.
std::string Xv(int w, int h) {
    const std::string header = "P7 332\n#XVVERSION:Version 2.28\n#END_OF_COMMENTS\n" +
                               std::to_string(w) + " " + std::to_string(h) + " 255\n";
    const size_t pixels = Whole(w, h) ? static_cast<size_t>(w) * h : 64;
    return header + std::string(pixels, '\x1c');
}

// A lossless WebP frame of one colour: every prefix code has a single
// symbol, so the pixels take no bits at all.
constexpr Uint8 kWebpR = 0x80, kWebpG = 0x40, kWebpB = 0xc0;

std::string Vp8lChunk(int w, int h, unsigned alpha = 0xff) {
    uint64_t bits = 0;
    int count = 0;
    const auto put = [&](uint64_t value, int width) {
        bits |= value << count;
        count += width;
    };
    put(0x2f, 8);
    put(w - 1, 14);
    put(h - 1, 14);
    put(alpha != 0xff, 1);  // alpha used
    put(0, 3);              // version
    put(0, 1);              // no transform
    put(0, 1);              // no colour cache
    put(0, 1);              // no meta prefix codes
    std::string frame;
    const auto flush = [&] {
        while (count >= 8) {
            frame += static_cast<char>(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    flush();
    for (unsigned symbol : {unsigned{kWebpG}, unsigned{kWebpR}, unsigned{kWebpB}, alpha}) {
        put(1, 1);  // a simple code
        put(0, 1);  // of one symbol
        put(1, 1);  // of 8 bits
        put(symbol, 8);
        flush();
    }
    put(1, 1);  // distance: one symbol, 1 bit, 0
    put(0, 1);
    put(0, 1);
    put(0, 1);
    frame += static_cast<char>(bits);
    frame.append(4, '\0');
    Bytes b;
    b.text("VP8L").le32(frame.size()).text(frame);
    if (frame.size() % 2) b.u8(0);
    return b.s;
}

std::string Riff(const std::string& chunks) {
    Bytes b;
    return b.text("RIFF").le32(4 + chunks.size()).text("WEBP").text(chunks).s;
}

std::string WebpLossless(int w, int h) {
    return Riff(Vp8lChunk(w, h));
}

// An extended WebP's header; flags 2 mark an animation.
std::string Vp8xChunk(int w, int h, unsigned flags = 0) {
    Bytes b;
    b.text("VP8X").le32(10).le32(flags);
    return b.u8((w - 1) & 0xff)
        .u8((w - 1) >> 8)
        .u8((w - 1) >> 16)
        .u8((h - 1) & 0xff)
        .u8((h - 1) >> 8)
        .u8((h - 1) >> 16)
        .s;
}

std::string WebpExtended(int w, int h) {
    return Riff(Vp8xChunk(w, h) + Vp8lChunk(w, h));
}

// A lossy WebP made by ImageMagick (empty when it is not installed); a huge
// one is a small picture whose frame header is rewritten.
std::string WebpLossy(int w, int h) {
    const std::string path = WorkPath("lossy.webp");
    const bool whole = Whole(w, h);
    const std::string command =
        "convert -size " + std::to_string(whole ? w : 8) + "x" + std::to_string(whole ? h : 8) +
        " xc:#336699 -define webp:lossless=false '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    std::string out = test_files::ReadFile(path).value_or("");
    std::remove(path.c_str());
    if (out.size() < 30 || out.compare(12, 4, "VP8 ") != 0) return "";
    out[26] = static_cast<char>(w & 0xff);
    out[27] = static_cast<char>((w >> 8) & 0x3f);
    out[28] = static_cast<char>(h & 0xff);
    out[29] = static_cast<char>((h >> 8) & 0x3f);
    return out;
}

// A 24-bit true-colour TGA, bottom row first.
std::string Tga(int w, int h) {
    Bytes b;
    b.u8(0).u8(0).u8(2).zeros(9).le16(w).le16(h).u8(24).u8(0);
    if (!Whole(w, h)) return b.zeros(64).s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.u8(Level(x, y)).u8(Level(x, y)).u8(Level(x, y));
    return b.s;
}

struct FormatCase {
    const char* label;
    const char* format;  // the name DetectImageFormat gives
    std::function<std::string(int, int)> make;
    std::function<std::string()> lie;  // a header that hides a huge or unknown size
};

std::string Cut(const std::string& s, size_t n) {
    return s.substr(0, n);
}

const std::vector<FormatCase>& Cases() {
    static const std::vector<FormatCase> cases = {
        {"PNG", "PNG", Png, [] { return Cut(Png(3, 2), 20); }},
        {"JPEG", "JPG", Jpeg, [] { return Cut(Jpeg(3, 2), 20); }},
        {"BMP", "BMP", [](int w, int h) { return Bmp(w, h); }, [] { return Cut(Bmp(3, 2), 24); }},
        {"BMP, top-down rows", "BMP", BmpTopDown, [] { return Cut(BmpTopDown(3, 2), 20); }},
        {"BMP, OS/2 header", "BMP", BmpOs2, [] { return Cut(BmpOs2(3, 2), 20); }},
        {"GIF", "GIF", GifOf, [] { return Gif(kHugeW, kHugeH, 1, 1); }},
        {"GIF, an LZW code beyond the table", "GIF", GifOf, [] { return Gif(16, 3, 16, 3, true); }},
        {"GIF, an LZW code size of 12", "GIF", GifOf,
         [] {
             std::string bytes = GifOf(16, 3);
             bytes[bytes.find(',') + 10] = 12;  // the decoder loops for ever
             return bytes;
         }},
        {"PCX", "PCX", Pcx, [] { return PcxCorners(-30000, 30000); }},
        {"PBM, text", "PNM", [](int w, int h) { return Pnm('1', w, h); },
         [] { return std::string("P1\n3#4\n2\n0 1 0 1 0 1\n"); }},
        {"PGM, text", "PNM", [](int w, int h) { return Pnm('2', w, h); },
         [] { return std::string("P2\n3 2"); }},
        {"PPM, text", "PNM", [](int w, int h) { return Pnm('3', w, h); },
         [] { return std::string("P3\n") + std::string(30, '9') + " 1\n255\n0 0 0\n"; }},
        {"PBM, raw", "PNM", [](int w, int h) { return Pnm('4', w, h); },
         [] { return std::string("P4\n3x2\n") + std::string(8, '\x55'); }},
        {"PGM, raw", "PNM", [](int w, int h) { return Pnm('5', w, h); },
         [] { return std::string("P5\n# 3 2\n10000 10000\n255\n") + std::string(64, '\0'); }},
        {"PPM, raw", "PNM", [](int w, int h) { return Pnm('6', w, h); },
         [] { return std::string("P6\n3\n"); }},
        {"ICO", "ICO", Ico, [] { return Icon(1, kHugeW, kHugeH, 16, 16); }},
        {"CUR", "CUR", Cur, [] { return Cut(Cur(3, 2), 30); }},
        {"TIFF, little-endian", "TIF", TiffLittle, [] { return Tiff(false, kHugeW, 2, true); }},
        {"TIFF, big-endian", "TIF", TiffBig, [] { return Cut(TiffBig(3, 2), 40); }},
        {"XPM", "XPM", [](int w, int h) { return Xpm(w, h); }, [] { return Xpm(3, 2, 1000000); }},
        {"XPM, a pixel of no colour", "XPM", [](int w, int h) { return Xpm(w, h); },
         [] {
             std::string bytes = Xpm(16, 3);
             bytes[bytes.find("#FFFFFF\",\n\"") + 11] = 'z';
             return bytes;
         }},
        {"XPM, cut short", "XPM", [](int w, int h) { return Xpm(w, h); },
         [] { return Cut(Xpm(16, 3), Xpm(16, 3).size() - 12); }},
        {"XCF", "XCF", XcfOf, [] { return Cut(XcfOf(16, 3), 20); }},
        {"XCF, run-length coded", "XCF",
         [](int w, int h) {
             return Xcf({w, h, true});
         },
         [] {
             return Cut(Xcf({16, 3, true}), 60);
         }},
        {"LBM", "LBM", LbmOf,
         [] {
             return Lbm({{3, 2}, {kHugeW, kHugeH}});
         }},
        {"XV", "XV", Xv, [] { return std::string("P7 332\n3 2 255\n") + std::string(6, '\x1c'); }},
        {"WebP, lossless", "WEBP", WebpLossless, [] { return Cut(WebpLossless(16, 3), 22); }},
        {"WebP, extended", "WEBP", WebpExtended,
         [] { return Riff(Vp8xChunk(16, 3) + Vp8lChunk(kHugeW, kHugeH)); }},
        {"WebP, lossy", "WEBP", WebpLossy, [] { return Cut(WebpLossy(16, 3), 28); }},
        {"TGA", "TGA", Tga, [] { return Cut(Tga(3, 2), 12); }},
    };
    return cases;
}

// Leak checking paused (in a build with the address sanitizer) for as long
// as it lives, when asked to.
class LeakCheckPause {
public:
    explicit LeakCheckPause(bool pause) : paused_(pause) {
#ifdef __SANITIZE_ADDRESS__
        if (paused_) __lsan_disable();
#endif
    }
    ~LeakCheckPause() {
#ifdef __SANITIZE_ADDRESS__
        if (paused_) __lsan_enable();
#endif
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;

private:
    [[maybe_unused]] bool paused_;
};

class ImageFormatsTest : public test_screen::DummyScreenTest {
protected:
    // Loads `bytes` as a theme image from a file named without any extension
    // that would tell its format.
    SDL_Surface* Load(const std::string& bytes) {
        const std::string path = WorkPath("picture.img");
        test_files::WriteFile(path, bytes);
        SDL_Surface* image = nullptr;
        {
            // SDL_image's XCF decoder never frees the last tile of each
            // level: what it allocates is not counted as a leak.
            const LeakCheckPause pause(Detected(bytes) == "XCF");
            image = ScreenSurface.LoadImageFile(path.c_str());
        }
        std::remove(path.c_str());
        return image;
    }

    static std::string Detected(const std::string& bytes) {
        // SDL 1.2 over SDL 2 makes no source of no bytes.
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!source) return "";
        std::string name = DetectImageFormat(source).name;
        SDL_RWclose(source);
        return name;
    }
};

void ExpectSize(const ImageSize& size, long long w, long long h) {
    EXPECT_TRUE(size.known);
    EXPECT_EQ(size.width, w);
    EXPECT_EQ(size.height, h);
}

TEST_F(ImageFormatsTest, EveryFormatLoadsAtItsSizeAndHugeOrHiddenSizesAreRefused) {
    for (const FormatCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // Widths of multiples of 16, which the LBM decoder rounds to.
        const std::string good = c.make(16, 3);
        if (good.empty()) {
            std::printf("%s: not made (ImageMagick is not installed)\n", c.label);
            continue;
        }
        EXPECT_EQ(Detected(good), c.format);
        ExpectSize(MeasureImage(good), 16, 3);
        SDL_Surface* image = Load(good);
        ASSERT_NE(image, nullptr) << "a good picture";
        EXPECT_EQ(image->w, 16);
        EXPECT_EQ(image->h, 3);
        SDL_FreeSurface(image);

        const std::string above = c.make(kAboveW, kAboveH);
        ExpectSize(MeasureImage(above), kAboveW, kAboveH);
        EXPECT_EQ(Load(above), nullptr) << "just above the bound";

        // Measured as huge, or (where the rest of the file shows it cannot
        // be) as unknown.
        const std::string huge = c.make(kHugeW, kHugeH);
        EXPECT_FALSE(WithinPixelBound(MeasureImage(huge)));
        EXPECT_EQ(Load(huge), nullptr) << "huge";

        const std::string lie = c.lie();
        const ImageSize told = MeasureImage(lie);
        EXPECT_FALSE(WithinPixelBound(told))
            << "the lie measured as " << told.width << "x" << told.height;
        EXPECT_EQ(Load(lie), nullptr) << "a lying header";
    }
}

// Among several icons the decoder takes the one with the most colours, and
// its bitmap header (not the directory's one-byte sizes) sizes the picture.
TEST_F(ImageFormatsTest, AnIconIsMeasuredByTheEntryTheDecoderPicks) {
    std::string two = Ico(4, 4);
    // A second entry, of 256 colours (0), pointing at a huge bitmap header.
    Bytes second;
    second.u8(4).u8(4).u8(0).u8(0).le16(1).le16(8).le32(0).le32(two.size() + 16);
    two.insert(22, second.s);
    two[4] = 2;
    two[8] = 16;                             // the first entry's colours
    two.replace(18, 4, Bytes().le32(38).s);  // the first entry's offset moved by 16
    Bytes huge;
    huge.le32(40).le32(kHugeW).le32(kHugeH * 2).le16(1).le16(8).zeros(24);
    two += huge.s;
    ExpectSize(MeasureImage(two), kHugeW, kHugeH);
    EXPECT_EQ(Load(two), nullptr);
}

// XCF files whose structure would make SDL_image's decoder allocate
// gigabytes or read or write past its buffers are refused; the same
// pictures without the fault load.
TEST_F(ImageFormatsTest, XcfStructuresThatWouldHarmTheDecoderAreRefused) {
    struct Case {
        const char* label;
        XcfSpec spec;
    };
    const Case cases[] = {
        {"tiles out of order", {128, 3, false, 0, 0, true}},
        {"tiles out of order, run-length coded", {128, 3, true, 0, 0, true}},
        {"a run past its tile", {16, 3, true, 0, 0, false, true}},
        {"a level wider than the canvas", {16, 3, false, 128, 3}},
        {"a level higher than the canvas", {16, 3, true, 16, 100}},
        {"a compression property of 40 bytes", {16, 3, false, 0, 0, false, false, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes = Xcf(c.spec);
        EXPECT_FALSE(MeasureImage(bytes).known);
        EXPECT_EQ(Load(bytes), nullptr);
        XcfSpec sound{c.spec.w, c.spec.h, c.spec.runLength};
        SDL_Surface* image = Load(Xcf(sound));
        EXPECT_NE(image, nullptr) << "without the fault";
        SDL_FreeSurface(image);
    }
}

// WebP pictures are decoded here (over libwebp) into RGB or, with alpha,
// RGBA bytes.
TEST_F(ImageFormatsTest, WebpPicturesKeepTheirColoursAndAlpha) {
    for (const Uint8 alpha : {Uint8{0xff}, Uint8{0x80}}) {
        SCOPED_TRACE(static_cast<int>(alpha));
        const std::string bytes = Riff(Vp8lChunk(4, 2, alpha));
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* image = DetectImageFormat(source).decode(source, bytes);
        SDL_RWclose(source);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format->BitsPerPixel, alpha == 0xff ? 24 : 32);
        Uint32 pixel = 0;
        std::memcpy(
            &pixel,
            static_cast<Uint8*>(image->pixels) + image->pitch + 3 * image->format->BytesPerPixel,
            image->format->BytesPerPixel);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(pixel, image->format, &r, &g, &b, &a);
        EXPECT_EQ(r, kWebpR);
        EXPECT_EQ(g, kWebpG);
        EXPECT_EQ(b, kWebpB);
        EXPECT_EQ(a, alpha);
        SDL_FreeSurface(image);
    }
}

// A file that is no image at all (nor a TGA), one of no bytes and an
// animated WebP (not decoded).
TEST_F(ImageFormatsTest, FilesOfNoFormatAreRefused) {
    const std::string animation =
        Riff(Vp8xChunk(16, 3, 2) + Bytes().text("ANIM").le32(6).zeros(6).s);
    for (const std::string& bytes :
         {std::string("This is not a picture.\n"), std::string(), animation}) {
        EXPECT_FALSE(MeasureImage(bytes).known);
        EXPECT_EQ(Load(bytes), nullptr);
    }
}
}  // namespace
