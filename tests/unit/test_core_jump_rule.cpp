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
    EXPECT_TRUE(pace.isJump(41, 0)) << "no touch before: no time for more than 40 px";
    pace.touched();
    fake_clock::advance(20);
    EXPECT_FALSE(pace.isJump(60, 0)) << "20 ms after the press";
    EXPECT_TRUE(pace.isJump(41, 0)) << "right after the motion before";
    fake_clock::advance(15);
    EXPECT_FALSE(pace.isJump(45, 0)) << "15 ms after the jump before";
    fake_clock::advance(30);
    pace.touched();
    EXPECT_TRUE(pace.isJump(41, 0)) << "right after a release";
}

}  // namespace
