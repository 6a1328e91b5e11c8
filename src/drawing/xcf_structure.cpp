#include "xcf_structure.h"

#include <cstdint>
#include <vector>

namespace {
using Offset = unsigned long long;

constexpr unsigned kTileSide = 64;
// A hierarchy holds the picture and its smaller copies, halved each time.
constexpr size_t kMostLevels = 32;

enum Property : uint32_t {
    kEnd = 0,
    kColormap = 1,
    kOpacity = 6,
    kVisible = 8,
    kOffsets = 15,
    kColor = 16,
    kCompression = 17,
};
enum ImageType : uint32_t { kRgb = 0, kGrey = 1, kIndexed = 2 };
enum Compression : unsigned { kNone = 0, kRunLength = 1 };

// A cursor over the file that reads as the decoder does. A read past the
// file's end (where the decoder would use values it never read) or a seek
// the decoder would take as negative spoils it for good.
class Cursor {
public:
    Cursor(std::string_view data, Offset at) : data_(data), at_(at) {}

    bool ok() const { return ok_; }

    uint32_t U32() {
        if (!Take(4)) return 0;
        const auto byte = [&](Offset i) { return static_cast<unsigned char>(data_[at_ - 4 + i]); };
        return static_cast<uint32_t>(byte(0)) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    }

    unsigned U8() { return Take(1) ? static_cast<unsigned char>(data_[at_ - 1]) : 0u; }

    bool Take(Offset length) {
        ok_ = ok_ && length < (Offset{1} << 31) && at_ <= data_.size() &&
              length <= data_.size() - at_;
        if (ok_) at_ += length;
        return ok_;
    }

    // The zero-terminated list of 32-bit offsets the decoder reads, each
    // inside the file.
    std::vector<Offset> Offsets(size_t most) {
        std::vector<Offset> offsets;
        for (uint32_t offset = U32(); ok_ && offset != 0; offset = U32()) {
            ok_ = offset < data_.size() && offsets.size() < most;
            offsets.push_back(offset);
        }
        return offsets;
    }

    void Fail() { ok_ = false; }

private:
    std::string_view data_;
    Offset at_;
    bool ok_ = true;
};

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t type = 0;
    unsigned compression = kNone;
    uint32_t colours = 0;
};

// A list of properties up to its end, as the decoder reads each: the
// colour map, offsets, opacity and visibility by their own sizes, the
// compression and colour into a few bytes (so of exactly those lengths),
// any other by skipping its length.
void Properties(Cursor& in, Header* header) {
    for (;;) {
        const uint32_t id = in.U32();
        const uint32_t length = in.U32();
        if (!in.ok()) return;
        switch (id) {
        case kColormap: {
            const uint32_t colours = in.U32();
            in.Take(Offset{colours} * 3);
            if (header) header->colours = colours;
            break;
        }
        case kOffsets: in.Take(8); break;
        case kOpacity:
        case kVisible: in.Take(4); break;
        case kCompression:
            if (length != 1) in.Fail();
            if (header) header->compression = in.U8();
            break;
        case kColor:
            if (length != 3) in.Fail();
            in.Take(3);
            break;
        default: in.Take(length);
        }
        if (id == kEnd || !in.ok()) return;
    }
}

// The decoder's run-length decoding of one tile of `pixels` pixels of
// `bpp` bytes from `length` bytes at `at`: every run must fit the tile's
// channel and every byte it reads lie within those bytes.
bool RunLengthFits(std::string_view padded, Offset at, Offset length, unsigned bpp, Offset pixels) {
    const Offset end = at + length;
    const auto byte = [&](Offset i) {
        return i < padded.size() ? static_cast<unsigned char>(padded[i]) : 0u;
    };
    for (unsigned channel = 0; channel < bpp; ++channel) {
        for (Offset left = pixels; left > 0;) {
            if (at >= end) return false;
            const unsigned code = byte(at++);
            const bool literal = code >= 128;
            Offset run = literal ? 256 - code : code + 1;
            if (run == 128) {
                if (at + 2 > end) return false;
                run = byte(at) << 8 | byte(at + 1);
                at += 2;
            }
            const Offset read = literal ? run : 1;
            if (run > left || at + read > end) return false;
            at += read;
            left -= run;
        }
    }
    return true;
}

class Walk {
public:
    explicit Walk(std::string_view data) : data_(data) {}

    bool Image() {
        Cursor in(data_, 14);
        header_.width = in.U32();
        header_.height = in.U32();
        header_.type = in.U32();
        Properties(in, &header_);
        const bool indexedHasColours = header_.type != kIndexed || header_.colours >= 256;
        if (!in.ok() || header_.type > kIndexed || header_.compression > kRunLength ||
            !indexedHasColours) {
            return false;
        }
        const std::vector<Offset> layers = in.Offsets(data_.size() / 4);
        if (!in.ok()) return false;
        for (Offset layer : layers) {
            if (!Layer(layer)) return false;
        }
        for (Offset channel : in.Offsets(data_.size() / 4)) {
            if (!Channel(channel)) return false;
        }
        return in.ok();
    }

private:
    bool Layer(Offset at) {
        Cursor in(data_, at);
        in.Take(12);        // width, height, type
        in.Take(in.U32());  // the name
        Properties(in, nullptr);
        const Offset hierarchy = in.U32();
        in.Take(4);  // the mask's offset, unused
        return in.ok() && hierarchy < data_.size() && Hierarchy(hierarchy);
    }

    bool Channel(Offset at) {
        Cursor in(data_, at);
        in.Take(8);         // width, height
        in.Take(in.U32());  // the name
        Properties(in, nullptr);
        in.Take(4);  // the hierarchy's offset, unused
        return in.ok();
    }

    bool Hierarchy(Offset at) {
        Cursor in(data_, at);
        in.Take(8);  // width, height
        const uint32_t bpp = in.U32();
        const std::vector<Offset> levels = in.Offsets(kMostLevels);
        if (!in.ok() || bpp < 1 || bpp > 4) return false;
        for (Offset level : levels) {
            if (!Level(level, bpp)) return false;
        }
        return true;
    }

    // The level's tiles, 64x64 from the top left, drawn into a picture of
    // the canvas's size.
    bool Level(Offset at, unsigned bpp) {
        Cursor in(data_, at);
        const uint32_t width = in.U32();
        const uint32_t height = in.U32();
        const std::vector<Offset> tiles = in.Offsets(data_.size() / 4);
        if (!in.ok() || width > header_.width || height > header_.height) return false;
        Offset x = 0, y = 0;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const Offset across = x + kTileSide > width ? width % kTileSide : kTileSide;
            const Offset down = y + kTileSide > height ? height % kTileSide : kTileSide;
            const bool last = i + 1 == tiles.size();
            if (!last && tiles[i + 1] <= tiles[i]) return false;
            const Offset length = last ? across * down * 6 : tiles[i + 1] - tiles[i];
            if (!Tile(tiles[i], length, bpp, across * down)) return false;
            x += kTileSide;
            if (x >= width) {
                x = 0;
                y += kTileSide;
            }
            if (y >= height) break;
        }
        return true;
    }

    // One tile's bytes, read whole into a buffer of their length: they must
    // lie in the file (and its padding), hold the tile's pixels, and all
    // tiles together stay within a few times the file.
    bool Tile(Offset at, Offset length, unsigned bpp, Offset pixels) {
        walked_ += length;
        const Offset padded = data_.size() + kXcfTilePadding;
        if (at + length > padded || walked_ > 4 * padded) {
            return false;
        }
        if (header_.compression == kNone) return length >= pixels * bpp;
        return RunLengthFits(data_, at, length, bpp, pixels);
    }

    std::string_view data_;
    Header header_;
    Offset walked_ = 0;
};
}  // namespace

bool XcfDecodesSafely(std::string_view data) {
    return Walk(data).Image();
}
