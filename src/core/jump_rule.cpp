/*
 * Compares squared distance with squared reach, and restarts one stopwatch at every press, release
 * and motion, so a motion's time runs from the event before it.
 */
#include "jump_rule.h"

#include <algorithm>

bool IsJump(int dx, int dy, int msSincePrevious) {
    const long long reachMs = std::clamp(msSincePrevious, 0, kLongestReportGapMs);
    // At 5 ms the 40-pixel floor wins over 15; from 20 ms on the reach stays 60.
    const long long reach = std::max<long long>(kNeverJumpPx, kFingerPxPerMs * reachMs);
    // One motion can be 32767 pixels on either axis: squares in 64 bits.
    const long long x = dx, y = dy;
    return x * x + y * y > reach * reach;
}

void TouchPace::pressed() {
    jumped = false;
    sincePrevious.start();
}

void TouchPace::released() {
    sincePrevious.start();
}

TouchMotion TouchPace::judge(int dx, int dy) {
    const int msSincePrevious = sincePrevious.elapsed();
    sincePrevious.start();
    if (jumped) return TouchMotion::Ignored;
    jumped = IsJump(dx, dy, msSincePrevious);
    return jumped ? TouchMotion::Breaks : TouchMotion::Follows;
}
