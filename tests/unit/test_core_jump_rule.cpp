// The jump rule: which motions are no finger's, by distance and by the time
// since the previous touch event.
#include <gtest/gtest.h>

#include "fake_clock.h"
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
        {"45 px in 15 ms", 45, 0, 15, false},
        {"46 px in 15 ms", 0, 46, 15, true},
        {"60 px in 20 ms", -60, 0, 20, false},
        {"61 px in 20 ms", 61, 0, 20, true},
        {"60 px after a rest of 2 s", 0, 60, 2000, false},
        {"61 px after a rest of 2 s", 0, -61, 2000, true},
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
        {"60 px 20 ms after the press", 20, PaceStep::Motion, 60, kFollows},
        {"45 px 15 ms after the motion before", 15, PaceStep::Motion, 45, kFollows},
        {"41 px right after the motion before: the jump", 0, PaceStep::Motion, 41, kBreaks},
        // Steps a finger makes, slow and fast, and another jump.
        {"1 px after the jump", 20, PaceStep::Motion, 1, kIgnored},
        {"40 px after the jump", 20, PaceStep::Motion, 40, kIgnored},
        {"200 px after the jump", 20, PaceStep::Motion, 200, kIgnored},
        {"the release", 20, PaceStep::Release, 0, kFollows},
        {"10 px after the release", 20, PaceStep::Motion, 10, kIgnored},
        {"the next press", 30, PaceStep::Press, 0, kFollows},
        {"the next touch's 10 px", 20, PaceStep::Motion, 10, kFollows},
        {"the next touch's 61 px 20 ms later", 20, PaceStep::Motion, 61, kBreaks},
        {"another release", 30, PaceStep::Release, 0, kFollows},
        {"another press", 0, PaceStep::Press, 0, kFollows},
        {"41 px right after a release and a press", 0, PaceStep::Motion, 41, kBreaks},
    };
    fake_clock::reset(1000);
    TouchPace pace;
    for (const PaceStep& step : steps) {
        fake_clock::advance(step.ms);
        switch (step.event) {
        case PaceStep::Press: pace.pressed(); break;
        case PaceStep::Release: pace.released(); break;
        case PaceStep::Motion: EXPECT_EQ(step.verdict, pace.judge(step.dx, 0)) << step.what; break;
        }
    }
}

}  // namespace
