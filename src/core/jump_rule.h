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

#include <SDL.h>

// A motion of up to this many pixels is never a jump, however little time
// lies between it and the previous report: a slow device hands over a
// finger's reports late, all at once.
constexpr int kNeverJumpPx = 40;
// The fastest a finger plausibly moves across the screen, in pixels per
// millisecond (about 0.6 m a second on a phone's 2.4-inch screen: a swipe
// across the slider's track in 60 ms, 2.8 px/ms on average, is faster in
// its middle).
constexpr int kFingerPxPerMs = 4;
// The fastest a finger moves on average over several reports: a group of
// motions judged together is held to it.
constexpr int kFingerMeanPxPerMs = 3;
// The longest time between two reports of a moving finger: a touch screen
// reports at least 50 times a second while the finger moves, and a finger
// that rested before cannot have covered more since its first report.
constexpr int kLongestReportGapMs = 20;

// Whether motions of summed length `lengthPx`, `count` of them reported
// together msSince after the touch event before them, are a jump: longer
// than kNeverJumpPx for each of them and than a finger covers at
// kFingerPxPerMs (several: kFingerMeanPxPerMs) in that time, counted up to
// kLongestReportGapMs for each.
// One motion is judged alone: IsJump(dx, dy, ms) is the case of one.
bool IsJump(double lengthPx, int count, int msSince);
bool IsJump(int dx, int dy, int msSincePrevious);

// What a motion of the touch is to the widgets.
enum class TouchMotion {
    Follows,  // a finger's: every drag in progress follows it
    Breaks,   // the jump: every drag ends, as at a release
    Ignored,  // a later motion of a touch that jumped: it moves nothing
};

// The rule applied to one touch after another, on the times the touch
// events were reported (every press, release and motion counts as the
// previous touch event of the next) and whether the touch in progress has
// jumped. Motions reported at one time (a slow device's burst, or where the
// platform gives no report time, the motions taken from the queue together
// after the program was held up, by the press pulse say) are judged
// together: their summed length against the time since the touch event
// judged before them. Where the platform gives no report time, the motions
// taken after the program was held up share the time the pause ended, and
// the reports that follow them may have come soon after the last of them
// was made, long before it was taken: a motion of the take after that group
// that would be a jump with its own take is judged once more together with
// the group, against the time since the touch event before the pause.
class TouchPace {
public:
    // A press reported at ms: a new touch, which has not jumped.
    void pressed(Uint32 ms);
    // A release; the touch that jumped stays ignored until the next press.
    void released(Uint32 ms);
    // Judges a motion reported at ms (`timed`: the platform's report time;
    // otherwise the time it was taken from the queue), then counts it as the
    // previous touch event.
    TouchMotion judge(int dx, int dy, Uint32 ms, bool timed = true);
    // The program was held up until ms (the press pulse): the motions taken
    // at ms were reported meanwhile.
    void heldUp(Uint32 ms) {
        heldUntilMs = ms;
        held = true;
    }
    // Ends the touch in progress as a jump does: its later motions are
    // ignored until the next press.
    void breakTouch() { jumped = true; }
    bool hasJumped() const { return jumped; }

private:
    // A new group of motions after a touch event at ms.
    void startGroup(Uint32 ms);

    Uint32 groupMs = 0;      // the report time of the motions judged together
    Uint32 beforeMs = 0;     // the time of the touch event before them
    double groupLength = 0;  // their summed length
    int groupCount = 0;
    // When the program was last held up in this touch, and whether the group
    // and the one before it were taken then.
    Uint32 heldUntilMs = 0;
    bool held = false, groupHeld = false, earlierHeld = false;
    // The group before, and the time of the touch event before it.
    Uint32 earlierBeforeMs = 0;
    double earlierLength = 0;
    int earlierCount = 0;
    bool anyTouchEvent = false;
    bool jumped = false;
};
