#include "gif_lzw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
constexpr unsigned kMostCodeBits = 12;
constexpr unsigned kTableSize = 1u << kMostCodeBits;

// The image's data blocks (a length byte and that many bytes each, up to an
// empty one) joined; false when the file ends inside them.
bool JoinBlocks(std::string_view data, unsigned long long at, std::string& joined) {
    while (at < data.size()) {
        const unsigned length = static_cast<unsigned char>(data[at++]);
        if (length == 0) return true;
        if (length > data.size() - at) return false;
        joined.append(data.substr(at, length));
        at += length;
    }
    return false;
}

// The codes, least significant bit first, as the decoder reads them.
class Codes {
public:
    explicit Codes(const std::string& bits) : bits_(bits) {}

    // The next code of `size` bits, or -1 when too few bits are left.
    long Next(unsigned size) {
        if (at_ + size > bits_.size() * 8) return -1;
        long code = 0;
        for (unsigned i = 0; i < size; ++i, ++at_) {
            code |= static_cast<long>(bits_[at_ / 8] >> (at_ % 8) & 1) << i;
        }
        return code;
    }

private:
    const std::string& bits_;
    unsigned long long at_ = 0;
};

// The decoder's string table: for each code, the length of its string.
// Only a code at most the next free one keeps every entry referring to an
// older one, so that the decoder's walks through it end.
class Lzw {
public:
    explicit Lzw(unsigned rootBits) : rootBits_(rootBits), lengths_(kTableSize, 1) { Clear(); }

    unsigned clear() const { return 1u << rootBits_; }
    unsigned end() const { return clear() + 1; }
    unsigned codeBits() const { return codeBits_; }

    void Clear() {
        codeBits_ = rootBits_ + 1;
        next_ = clear() + 2;
        previous_ = -1;
    }

    // The pixels of `code`, or 0 for a code the decoder cannot take.
    long long Take(long code) {
        if (previous_ < 0) {  // the first code after a clear: a root
            if (code >= static_cast<long>(clear())) return 0;
            previous_ = code;
            return 1;
        }
        if (code > static_cast<long>(next_)) return 0;
        const long long pixels =
            code == static_cast<long>(next_) ? lengths_[previous_] + 1 : lengths_[code];
        if (next_ < kTableSize) {
            lengths_[next_] = lengths_[previous_] + 1;
            ++next_;
            if (next_ >= 1u << codeBits_ && codeBits_ < kMostCodeBits) ++codeBits_;
        }
        previous_ = code;
        return pixels;
    }

private:
    unsigned rootBits_;
    unsigned codeBits_ = 0;
    unsigned next_ = 0;
    long previous_ = -1;
    std::vector<long long> lengths_;
};
}  // namespace

bool GifLzwDecodesSafely(std::string_view data, unsigned long long at, long long pixels) {
    if (at >= data.size()) return false;
    const unsigned rootBits = static_cast<unsigned char>(data[at]);
    if (rootBits < 1 || rootBits > 8) return false;
    std::string joined;
    if (!JoinBlocks(data, at + 1, joined)) return false;
    Codes codes(joined);
    Lzw table(rootBits);
    for (long long shown = 0; shown < pixels;) {
        const long code = codes.Next(table.codeBits());
        if (code < 0 || code == static_cast<long>(table.end())) return true;  // the decoder stops
        if (code == static_cast<long>(table.clear())) {
            table.Clear();
            continue;
        }
        const long long taken = table.Take(code);
        if (taken == 0) return false;
        shown += taken;
    }
    return true;
}
