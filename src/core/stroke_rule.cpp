#include "stroke_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
// From `from` to `to` on the clock that wraps at 2^32, read as signed.
long long MsBetween(Uint32 from, Uint32 to) {
    return static_cast<int32_t>(to - from);
}
}  // namespace

void TouchStroke::pressed(Uint32 ms) {
    chatter = everReleased && MsBetween(releaseMs, ms) < kChatterGapMs;
    pressMs = ms;
    sumDx = sumDy = furthestDx = widestStray = widestRetreat = 0;
    widestMove = 0;
}

void TouchStroke::released(Uint32 ms) {
    releaseMs = ms;
    everReleased = true;
}

void TouchStroke::moved(int dx, int dy) {
    sumDx += dx;
    sumDy += dy;
    furthestDx = std::max(furthestDx, sumDx);
    widestStray = std::max(widestStray, std::llabs(sumDy));
    widestRetreat = std::max(widestRetreat, furthestDx - sumDx);
    widestMove =
        std::max(widestMove, std::hypot(static_cast<double>(sumDx), static_cast<double>(sumDy)));
}

bool TouchStroke::isFingerTap(Uint32 atMs) const {
    const long long held = MsBetween(pressMs, atMs);
    return !chatter && held >= kMinTapMs && held <= kMaxTapMs && widestMove <= kMaxTapMovePx;
}

bool TouchStroke::isFingerUnlock(bool arrowAtRestOnPress) const {
    return !chatter && arrowAtRestOnPress && widestStray <= kMaxStrayPx &&
           widestRetreat <= kMaxRetreatPx;
}
