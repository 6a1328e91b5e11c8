/*
 * Gathers running sums and extremes of one touch as its motions arrive, then judges them on
 * request as a tap, an unlock or a panel's pull. pressed must come first, since it resets the
 * measurements; released leaves them readable and notes the time for the next press.
 */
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

double Length(long long dx, long long dy) {
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

// Whether the pace changed too much from a motion of (ax, ay) to one of
// (bx, by).
bool PaceChanged(int ax, int ay, int bx, int by) {
    const double change = Length(static_cast<long long>(bx) - ax, static_cast<long long>(by) - ay);
    const double longer = std::max(Length(ax, ay), Length(bx, by));
    return change > std::max(static_cast<double>(kMaxPaceChangePx), longer / 2);
}
}  // namespace

void TouchStroke::pressed(Uint32 ms) {
    // Only the release time survives the reset below; the chatter test needs it.
    const bool wasReleased = everReleased;
    const Uint32 lastReleaseMs = releaseMs;
    *this = TouchStroke();
    everReleased = wasReleased;
    releaseMs = lastReleaseMs;
    chatter = everReleased && MsBetween(releaseMs, ms) < kChatterGapMs;
    pressMs = ms;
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
    // Sums that reach 50 and fall back to 42 give a retreat of 8.
    widestRetreat = std::max(widestRetreat, furthestDx - sumDx);
    widestMove = std::max(widestMove, Length(sumDx, sumDy));
    if (dx == 0 && dy == 0) return;
    followPace(dx, dy);
    followHeading(dx, dy);
}

void TouchStroke::followPace(int dx, int dy) {
    ++moves;
    // Takes over the previous motion's verdict, so a change at the touch's last nonzero motion
    // never counts against the unlock.
    paceChanged = paceChanged || latestPaceChanged;
    // The first motion starts the pace from rest.
    latestPaceChanged = moves > 2 && PaceChanged(previousDx, previousDy, dx, dy);
    previousDx = dx;
    previousDy = dy;
}

void TouchStroke::followHeading(int dx, int dy) {
    pieceDx += dx;
    pieceDy += dy;
    if (Length(pieceDx, pieceDy) < kHeadingPiecePx) return;
    // A piece straight to the left fails too, as 0 exceeds its negative pieceDx.
    offHeading = offHeading || std::llabs(pieceDy) * kHeadingRunPerRisePx > pieceDx;
    pieceDx = pieceDy = 0;
}

bool TouchStroke::isFingerTap(Uint32 atMs) const {
    const long long held = MsBetween(pressMs, atMs);
    return !chatter && held >= kMinTapMs && held <= kMaxTapMs && widestMove <= kMaxTapMovePx;
}

UnlockFault TouchStroke::unlockFault(bool arrowAtRestOnPress) const {
    // The first fault found is the one reported.
    if (chatter) return UnlockFault::Chatter;
    if (!arrowAtRestOnPress) return UnlockFault::NotFromRest;
    if (widestStray > kMaxStrayPx) return UnlockFault::Stray;
    if (widestRetreat > kMaxRetreatPx) return UnlockFault::Retreat;
    if (paceChanged) return UnlockFault::Pace;
    if (offHeading) return UnlockFault::Heading;
    return UnlockFault::None;
}

int TouchStroke::panelSettling(int lastDy, int openDy) const {
    const bool opening = lastDy != 0 && (lastDy > 0) == (openDy > 0);
    if (!opening) return lastDy;
    // With openDy 1, lastDy 5 and sumDy -3 the product is negative, so the last motion is
    // overruled and -1 is returned to close the panel.
    const bool pulled = isFingerDrag() && sumDy * openDy > kPullAlongPerAcross * std::llabs(sumDx);
    return pulled ? lastDy : -openDy;
}
