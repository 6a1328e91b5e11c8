// The jump rule: a touch motion far beyond what a finger covers between two
// reports is no finger's (a noisy panel's stray report, a second contact in
// a pocket) and moves nothing. The lock screen's dispatch judges every
// motion by it, so that no single such motion drags the arrow to its end,
// pulls a panel open or carries the clock away.
#pragma once

#include "stopwatch.h"

// A motion of up to this many pixels is never a jump, however little time
// lies between it and the previous report: a slow device hands over a
// finger's reports late, all at once.
constexpr int kNeverJumpPx = 40;
// The fastest a finger plausibly moves across the screen, in pixels per
// millisecond (about half a metre a second on a phone's 2.4-inch screen).
constexpr int kFingerPxPerMs = 3;
// The longest time between two reports of a moving finger: a touch screen
// reports at least 50 times a second while the finger moves, and a finger
// that rested before cannot have covered more since its first report.
constexpr int kLongestReportGapMs = 20;

// Whether a motion of (dx, dy) that came msSincePrevious after the previous
// touch event is a jump: longer than kNeverJumpPx and than a finger covers
// at kFingerPxPerMs in that time (counted up to kLongestReportGapMs).
bool IsJump(int dx, int dy, int msSincePrevious);

// The time between touch events, for the rule: every press, release and
// motion counts as the previous touch event of the next.
class TouchPace {
public:
    // A press or a release.
    void touched();
    // Judges a motion by the rule, then counts it as the previous touch.
    bool isJump(int dx, int dy);

private:
    Stopwatch sincePrevious;
};
