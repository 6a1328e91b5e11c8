/*
 * Reads CLOCK_MONOTONIC as wrapping 32-bit milliseconds and measures spans from it.
 */
#include "monotonic_clock.h"

#include <time.h>

#include <algorithm>

Uint32 NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const Uint64 ms =
        static_cast<Uint64>(now.tv_sec) * 1000 + static_cast<Uint64>(now.tv_nsec) / 1000000;
    return static_cast<Uint32>(ms);
}

int MsSince(Uint32 startMs) {
    // Start 0xFFFFFFF0 and now 0x10 give 32.
    return std::max(static_cast<int>(static_cast<Sint32>(NowMs() - startMs)), 0);
}
