// What the test kit's generators of random input (the monkey, the pocket
// benchmark) share: the seeded random stream, the phone's keys and numbers
// read from the environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// xorshift64*: small, fast and the same everywhere, so that a seed replays.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
        if (state_ == 0) state_ = 1;
    }
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [low, high].
    int between(int low, int high) {
        return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T, size_t N>
    T pick(const T (&items)[N]) {
        return items[next() % N];
    }

private:
    uint64_t state_;
};

// The keys of the phone as SDL 1.2 symbols: OK, camera, hang-up, call,
// volume, the modifier combinations a..n, music and browser keys, cursor
// keys.
constexpr int kPhoneKeys[] = {13,  19,  27,  32,  43,  45,  97,  98,  99,  100, 101, 102, 103, 104,
                              105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 273, 274, 275, 276};

// The number in the environment variable `name`; fallback when it is unset
// or empty.
inline uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoull(text, nullptr, 10);
}
