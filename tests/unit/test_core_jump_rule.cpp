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

TEST(JumpRuleTest, EveryTouchEventStartsTheTimeOfTheNext) {
    fake_clock::reset(1000);
    TouchPace pace;
    EXPECT_EQ(TouchMotion::Breaks, pace.judge(41, 0)) << "no touch before: no time for 41 px";
    pace.pressed();
    fake_clock::advance(20);
    EXPECT_EQ(TouchMotion::Follows, pace.judge(60, 0)) << "20 ms after the press";
    fake_clock::advance(15);
    EXPECT_EQ(TouchMotion::Follows, pace.judge(45, 0)) << "15 ms after the motion before";
    EXPECT_EQ(TouchMotion::Breaks, pace.judge(41, 0)) << "right after the motion before";
    fake_clock::advance(30);
    pace.released();
    pace.pressed();
    EXPECT_EQ(TouchMotion::Breaks, pace.judge(41, 0)) << "right after a release and a press";
}

TEST(JumpRuleTest, ATouchThatJumpedIsIgnoredUntilTheNextPress) {
    fake_clock::reset(1000);
    TouchPace pace;
    pace.pressed();
    fake_clock::advance(10);
    ASSERT_EQ(TouchMotion::Breaks, pace.judge(100, 0));
    // Steps a finger makes, slow and fast, and another jump: all ignored,
    // also after the release, until a new touch begins.
    for (int dx : {1, 20, 40, 200}) {
        fake_clock::advance(20);
        EXPECT_EQ(TouchMotion::Ignored, pace.judge(dx, 0)) << dx << " px after the jump";
    }
    pace.released();
    fake_clock::advance(20);
    EXPECT_EQ(TouchMotion::Ignored, pace.judge(10, 0)) << "after the release";
    pace.pressed();
    fake_clock::advance(20);
    EXPECT_EQ(TouchMotion::Follows, pace.judge(10, 0)) << "the next touch";
    fake_clock::advance(20);
    EXPECT_EQ(TouchMotion::Breaks, pace.judge(61, 0)) << "the next touch's own jump";
}

}  // namespace
