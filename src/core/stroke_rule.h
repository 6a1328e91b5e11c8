// The stroke rule: which touches a finger makes, judged on the whole touch
// from its press, where a single motion tells nothing. A finger unlocks by
// pressing the arrow at its rest and carrying it to the right end along the
// slider's row in one stroke, and taps the settings button by pressing and
// releasing it where it pressed, after a moment, and not landing again at
// once (the dispatch waits kChatterGapMs for that). A pocket's touches (cloth
// dragging a contact about, a contact that chatters on and off) seldom do
// either. A stroke judged no finger's ends as a jump does (jump_rule.h).
//
// The limits lie between what fingers were measured to do (drifts of up to
// 15 px up or down over a stroke, jitter of a few pixels a report, a small
// correction back, an even or a hand's slow-fast-slow pace, taps of 40 ms
// and more) and what the pocket models do.
#pragma once

#include <SDL.h>

// A press this soon after the contact's release before it is the same
// contact chattering (a fold of cloth bouncing on the screen): a finger
// cannot lift and land again so fast.
constexpr int kChatterGapMs = 35;
// A finger's tap is held this long at least and at most.
constexpr int kMinTapMs = 35;
constexpr int kMaxTapMs = 1500;
// How far from its press a tap's contact may wander.
constexpr int kMaxTapMovePx = 8;
// How far an unlocking stroke may stray up or down from the row it was
// pressed on, and how far it may go back left from the furthest it reached.
constexpr int kMaxStrayPx = 24;
constexpr int kMaxRetreatPx = 24;
// A finger's pace changes smoothly from one report to the next: after its
// first motion, two motions in a row of an unlocking stroke differ by at
// most kMaxPaceChangePx, or by half the longer of them (a hand speeds up
// and slows down in proportion). The motion that reaches the end is not
// held to it: the end cuts the stroke anywhere. Motions that move nothing
// tell no pace.
constexpr int kMaxPaceChangePx = 16;
// Each piece of an unlocking stroke kHeadingPiecePx long (the motions
// summed until they reach it, so that a few pixels of jitter count little)
// heads along the row: to the right, rising or falling at most 1 px in
// kHeadingRunPerRisePx (about 9.5 degrees; the fingers' paths measured keep within 7).
constexpr int kHeadingPiecePx = 40;
constexpr int kHeadingRunPerRisePx = 6;

// A panel opens only for a finger's pull: a finger draws a strip out
// along the column it slides in, so the stroke, from its press, went more
// than kPullAlongPerAcross times as far that way as sideways (within about
// 27 degrees of the column, five times the fingers' measured drift of 15 px
// over the arrow's 160 px track). A pocket's strokes head anywhere, and one
// that merely ends rising would leave the slider open for the next.
constexpr int kPullAlongPerAcross = 2;

// Why a stroke that would carry the arrow to its end is no finger's unlock:
// the first of the stroke rule's limits it broke.
enum class UnlockFault {
    None,         // a finger's unlock
    Chatter,      // pressed within kChatterGapMs of the release before
    NotFromRest,  // the arrow was not at its rest when pressed
    Stray,        // more than kMaxStrayPx above or below its press
    Retreat,      // more than kMaxRetreatPx back from the furthest it reached
    Pace,         // a change of pace beyond kMaxPaceChangePx
    Heading,      // a piece heading off the row
};

// The touch in progress, from its press: when and where it was pressed,
// whether that press came right after a release (chatter), and the shape
// of the path since.
class TouchStroke {
public:
    // A press reported at ms: a new stroke.
    void pressed(Uint32 ms);
    // The release of the stroke, reported at ms.
    void released(Uint32 ms);
    // A motion of the stroke.
    void moved(int dx, int dy);

    // Whether the stroke's press came within kChatterGapMs of the release
    // before it.
    bool chattering() const { return chatter; }
    // Whether the stroke, released at releaseMs, is a finger's tap: no
    // chatter, held kMinTapMs to kMaxTapMs, never farther than
    // kMaxTapMovePx from its press.
    bool isFingerTap(Uint32 releaseMs) const;
    // Whether the stroke so far is a finger's unlock: no chatter, pressed on
    // the arrow at its rest (arrowAtRestOnPress), never more than
    // kMaxStrayPx above or below its press nor kMaxRetreatPx left of the
    // furthest it reached, at a steady pace and heading along the row.
    bool isFingerUnlock(bool arrowAtRestOnPress) const {
        return unlockFault(arrowAtRestOnPress) == UnlockFault::None;
    }
    // The first limit of a finger's unlock the stroke so far broke.
    UnlockFault unlockFault(bool arrowAtRestOnPress) const;
    // Whether the stroke so far, to its latest motion, moved as a finger
    // does whatever it dragged: no chatter, at a steady pace
    // (kMaxPaceChangePx).
    bool isFingerDrag() const { return !chatter && !paceChanged && !latestPaceChanged; }
    // The way a panel that opens toward openDy (-1 up, 1 down) settles when
    // this stroke lets it go after a last motion of lastDy: as that motion
    // went, but toward open only after a finger's pull (a finger's drag,
    // more than kPullAlongPerAcross times as far along openDy as
    // sideways); otherwise back to its strip.
    int panelSettling(int lastDy, int openDy) const;

private:
    // The pace and the heading rules' share of a motion that moved.
    void followPace(int dx, int dy);
    void followHeading(int dx, int dy);

    Uint32 pressMs = 0;
    Uint32 releaseMs = 0;
    bool everReleased = false;
    bool chatter = false;
    long long sumDx = 0, sumDy = 0;
    long long furthestDx = 0;
    long long widestStray = 0, widestRetreat = 0;
    double widestMove = 0;
    // The pace: the motions that moved, the one before the latest, whether
    // the latest changed the pace too much (judged once another follows)
    // and whether an earlier one did.
    int moves = 0;
    int previousDx = 0, previousDy = 0;
    bool latestPaceChanged = false, paceChanged = false;
    // The heading: the piece being summed, and whether a piece strayed.
    long long pieceDx = 0, pieceDy = 0;
    bool offHeading = false;
};
