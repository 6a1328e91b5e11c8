// The jump rule: a touch motion far beyond what a finger covers between two
// reports is no finger's (a noisy panel's stray report, a second contact in
// a pocket). The lock screen's dispatch judges every motion by it, so that
// no such motion drags the arrow to its end, pulls a panel open or carries
// the clock away.
//
// A jump ends the touch it breaks as a lift would: every drag in progress
// ends as at a release (the arrow glides back, a panel settles by the last
// motion before the jump, the clock is dropped), but nothing a release
// completes happens (the settings button's press is cancelled, it opens
// nothing and gives no pulse). The rest of that touch is ignored until its
// real release: its motions move nothing, and no widget is pressed at the
// jump's end point. A contact that jumped is not trusted to be a finger
// again before it has lifted, so that a pocket's walk after a jump cannot
// drag the arrow on, and a jump that lands on the arrow cannot start a new
// drag of it; a finger whose report went astray presses again.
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

// What a motion of the touch is to the widgets.
enum class TouchMotion {
    Follows,  // a finger's: every drag in progress follows it
    Breaks,   // the jump: every drag ends, as at a release
    Ignored,  // a later motion of a touch that jumped: it moves nothing
};

// The rule applied to one touch after another: the time between touch
// events (every press, release and motion counts as the previous touch
// event of the next) and whether the touch in progress has jumped.
class TouchPace {
public:
    // A press: a new touch, which has not jumped.
    void pressed();
    // A release; the touch that jumped stays ignored until the next press.
    void released();
    // Judges a motion, then counts it as the previous touch event.
    TouchMotion judge(int dx, int dy);

private:
    Stopwatch sincePrevious;
    bool jumped = false;
};
