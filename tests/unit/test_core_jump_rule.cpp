// The jump rule: which motions are no finger's, by distance and by the time
// since the previous touch event.
#include <gtest/gtest.h>

#include "jump_rule.h"

namespace {

struct JumpCase {
    const char* what;
    int dx, dy, ms;
    bool jump;
};

TEST(JumpRuleTest, JudgesDistanceAgainstTheTimeSinceThePreviousTouch) {
    const JumpCase cases[] = {
        {"40 px at once", 40, 0, 0, false},
        {"41 px at once", 41, 0, 0, true},
        {"40 px upwards at once", 0, -40, 0, false},
        {"a diagonal within 40 px", 28, -28, 0, false},  // 39.6 px
        {"a diagonal beyond 40 px", 29, 29, 0, true},    // 41.0 px
        {"40 px, the time gone wrong", 40, 0, -5000, false},
        {"41 px, the time gone wrong", -41, 0, -5000, true},
        {"60 px in 15 ms", 60, 0, 15, false},
        {"61 px in 15 ms", 0, 61, 15, true},
        {"80 px in 20 ms", -80, 0, 20, false},
        {"81 px in 20 ms", 81, 0, 20, true},
        {"80 px after a rest of 2 s", 0, 80, 2000, false},
        {"81 px after a rest of 2 s", 0, -81, 2000, true},
        {"the largest motion SDL carries", 32767, -32768, 2000, true},
    };
    for (const JumpCase& c : cases) {
        EXPECT_EQ(c.jump, IsJump(c.dx, c.dy, c.ms)) << c.what;
    }
}

// One touch event for a TouchPace, after the fake clock went on by ms: a
// press, a release, or a motion of dx px with the verdict it should get.
struct PaceStep {
    const char* what;
    int ms;
    enum { Press, Release, Motion } event;
    int dx;
    TouchMotion verdict;
};

TEST(JumpRuleTest, EveryTouchEventStartsTheTimeOfTheNextAndATouchThatJumpedIsIgnored) {
    constexpr auto kFollows = TouchMotion::Follows;
    constexpr auto kBreaks = TouchMotion::Breaks;
    constexpr auto kIgnored = TouchMotion::Ignored;
    const PaceStep steps[] = {
        {"no touch before: no time for 41 px", 0, PaceStep::Motion, 41, kBreaks},
        {"the press", 0, PaceStep::Press, 0, kFollows},
        {"80 px 20 ms after the press", 20, PaceStep::Motion, 80, kFollows},
        {"60 px 15 ms after the motion before", 15, PaceStep::Motion, 60, kFollows},
        {"41 px right after the motion before: the jump", 0, PaceStep::Motion, 41, kBreaks},
        // Steps a finger makes, slow and fast, and another jump.
        {"1 px after the jump", 20, PaceStep::Motion, 1, kIgnored},
        {"40 px after the jump", 20, PaceStep::Motion, 40, kIgnored},
        {"200 px after the jump", 20, PaceStep::Motion, 200, kIgnored},
        {"the release", 20, PaceStep::Release, 0, kFollows},
        {"10 px after the release", 20, PaceStep::Motion, 10, kIgnored},
        {"the next press", 30, PaceStep::Press, 0, kFollows},
        {"the next touch's 10 px", 20, PaceStep::Motion, 10, kFollows},
        {"the next touch's 81 px 20 ms later", 20, PaceStep::Motion, 81, kBreaks},
        {"another release", 30, PaceStep::Release, 0, kFollows},
        {"another press", 0, PaceStep::Press, 0, kFollows},
        {"41 px right after a release and a press", 0, PaceStep::Motion, 41, kBreaks},
    };
    Uint32 t = 1000;
    TouchPace pace;
    for (const PaceStep& step : steps) {
        t += step.ms;
        switch (step.event) {
        case PaceStep::Press: pace.pressed(t); break;
        case PaceStep::Release: pace.released(t); break;
        case PaceStep::Motion:
            EXPECT_EQ(step.verdict, pace.judge(step.dx, 0, t)) << step.what;
            break;
        }
    }
}

// Motions reported at one time (a slow device's burst, or the motions taken
// together after the press pulse held the program up) are judged as one:
// their summed length against the time since the touch event before them,
// each counted up to a report gap, at a finger's mean pace, and never a jump
// within 40 px each.
struct GroupCase {
    const char* what;
    int msAfterPress;  // when the group was reported
    int dx, count;     // count motions of dx px
    int breaksAt;      // the motion (1 ...) that breaks, 0 for none
};

TEST(JumpRuleTest, MotionsReportedTogetherAreJudgedByTheirSummedLength) {
    const GroupCase cases[] = {
        {"two reports of a 45 px/20 ms swipe after a 50 ms pulse", 50, 45, 2, 0},
        {"three of a 42 px/17 ms swipe after a 50 ms pulse", 50, 42, 3, 0},
        {"five of 40 px at the press", 0, 40, 5, 0},
        {"five of 41 px at the press", 0, 41, 5, 1},
        {"five of 41 px after the pulse", 50, 41, 5, 4},
        {"two of 60 px after 40 ms", 40, 60, 2, 0},
        {"two of 61 px after 40 ms", 40, 61, 2, 2},
        {"three of 60 px after a rest of 2 s", 2000, 60, 3, 0},
        {"one of 100 px after the pulse", 50, 100, 1, 1},
    };
    for (const GroupCase& c : cases) {
        TouchPace pace;
        pace.pressed(5000);
        int breaksAt = 0;
        for (int i = 1; i <= c.count; ++i) {
            const TouchMotion verdict = pace.judge(c.dx, 0, 5000 + c.msAfterPress);
            if (verdict == TouchMotion::Breaks) breaksAt = i;
            if (verdict != TouchMotion::Follows) break;
        }
        EXPECT_EQ(c.breaksAt, breaksAt) << c.what;
    }
}

TEST(JumpRuleTest, AGroupEndsWhenALaterReportComes) {
    // Two quick reports after the pulse, then the next 20 ms later: it is
    // judged alone against those 20 ms, not added to the group before.
    TouchPace pace;
    pace.pressed(0);
    EXPECT_EQ(TouchMotion::Follows, pace.judge(45, 0, 50));
    EXPECT_EQ(TouchMotion::Follows, pace.judge(45, 0, 50));
    EXPECT_EQ(TouchMotion::Follows, pace.judge(45, 0, 70));
    EXPECT_EQ(TouchMotion::Follows, pace.judge(80, 0, 90));
    EXPECT_EQ(TouchMotion::Breaks, pace.judge(81, 0, 110));
}

TEST(JumpRuleTest, WithoutReportTimesATakeIsAlsoJudgedWithTheTakeBefore) {
    // A 45 px/20 ms swipe: two reports taken together after the 50 ms
    // pulse, the third taken 10 ms later (it was reported 20 ms after the
    // second). Alone it is a jump; with the take before it is not. A
    // teleport stays one, and no take but the one after the pause's is
    // judged with the take before.
    for (const bool timed : {true, false}) {
        TouchPace pace;
        pace.pressed(0);
        pace.heldUp(50);
        EXPECT_EQ(TouchMotion::Follows, pace.judge(45, 0, 50, timed));
        EXPECT_EQ(TouchMotion::Follows, pace.judge(45, 0, 50, timed));
        EXPECT_EQ(timed ? TouchMotion::Breaks : TouchMotion::Follows, pace.judge(45, 0, 60, timed))
            << timed;
    }
    TouchPace pace;
    pace.pressed(0);
    pace.heldUp(50);
    EXPECT_EQ(TouchMotion::Follows, pace.judge(10, 0, 50, false));
    EXPECT_EQ(TouchMotion::Breaks, pace.judge(170, 0, 60, false));
    TouchPace notHeld;
    notHeld.pressed(0);
    EXPECT_EQ(TouchMotion::Follows, notHeld.judge(10, 0, 18, false));
    EXPECT_EQ(TouchMotion::Breaks, notHeld.judge(100, 0, 28, false));
}

TEST(JumpRuleTest, ATouchBrokenByAnotherRuleIgnoresItsMotionsUntilTheNextPress) {
    TouchPace pace;
    pace.pressed(0);
    pace.breakTouch();
    EXPECT_EQ(TouchMotion::Ignored, pace.judge(1, 0, 20));
    pace.released(40);
    pace.pressed(100);
    EXPECT_EQ(TouchMotion::Follows, pace.judge(1, 0, 120));
}

}  // namespace
