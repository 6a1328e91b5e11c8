/*
 * Adds up the lengths of motions stamped with the same time and compares the sum with what a
 * finger covers since the touch event before them. Presses and releases start a group as well, so
 * the next motion is timed from them. Once a group is a jump, judge ignores further motions until
 * pressed clears the flag.
 */
#include "jump_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// From `from` to `to` on the clock that wraps at 2^32, never negative.
int MsBetween(Uint32 from, Uint32 to) {
    return std::max(0, static_cast<int>(static_cast<int32_t>(to - from)));
}
}  // namespace

bool IsJump(double lengthPx, int count, int msSince) {
    // One motion 30 ms after the last event counts 20 ms and may reach 4 * 20 = 80 px; two
    // together count all 30 ms and may reach 3 * 30 = 90 px.
    const double reachMs = std::clamp(msSince, 0, kLongestReportGapMs * count);
    const double pace = count > 1 ? kFingerMeanPxPerMs : kFingerPxPerMs;
    const double reach = std::max(static_cast<double>(kNeverJumpPx) * count, pace * reachMs);
    return lengthPx > reach;
}

bool IsJump(int dx, int dy, int msSincePrevious) {
    return IsJump(std::hypot(static_cast<double>(dx), static_cast<double>(dy)), 1, msSincePrevious);
}

void TouchPace::startGroup(Uint32 ms) {
    earlierBeforeMs = beforeMs;
    earlierLength = groupLength;
    earlierCount = groupCount;
    earlierHeld = groupHeld;
    groupHeld = held && ms == heldUntilMs;
    // Before the first touch event no time has passed.
    beforeMs = anyTouchEvent ? groupMs : ms;
    anyTouchEvent = true;
    groupMs = ms;
    groupLength = 0;
    groupCount = 0;
}

void TouchPace::pressed(Uint32 ms) {
    jumped = false;
    held = false;
    groupMs = ms;
    startGroup(ms);
    startGroup(ms);  // a new touch: nothing of it was reported before
}

void TouchPace::released(Uint32 ms) {
    groupMs = ms;
    startGroup(ms);
}

TouchMotion TouchPace::judge(int dx, int dy, Uint32 ms, bool timed) {
    if (ms != groupMs) startGroup(ms);
    groupLength += std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    ++groupCount;
    if (jumped) return TouchMotion::Ignored;
    jumped = IsJump(groupLength, groupCount, MsBetween(beforeMs, groupMs));
    // This second look can only clear a jump, never find one.
    if (jumped && !timed && earlierHeld) {
        jumped = IsJump(groupLength + earlierLength, groupCount + earlierCount,
                        MsBetween(earlierBeforeMs, groupMs));
    }
    return jumped ? TouchMotion::Breaks : TouchMotion::Follows;
}
