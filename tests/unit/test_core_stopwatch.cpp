/*
 * Checks the stopwatch and the frame sleep built on it against a fake clock, so each expected time
 * is exact and no test really waits. The fixture sets that clock to 1000 before each test; a test
 * then starts a watch, moves the clock and compares what elapsed() shows. Some tests set the clock
 * again themselves to reach a wrap, a start in the future or a fresh case.
 */
#include <gtest/gtest.h>

#include "fake_clock.h"
#include "stopwatch.h"

namespace {

class CoreStopwatchTest : public ::testing::Test {
protected:
    void SetUp() override { fake_clock::reset(1000); }
};

// The clock reads 1500 here, so a watch that measured from tick 0 while not started would show
// 1500.
TEST_F(CoreStopwatchTest, ClearedStopwatchShowsNothing) {
    Stopwatch watch;
    fake_clock::advance(500);
    EXPECT_EQ(watch.elapsed(), 0);
    EXPECT_FALSE(watch.isStarted());
}

TEST_F(CoreStopwatchTest, RunningStopwatchCountsFromStart) {
    Stopwatch watch;
    watch.start();
    fake_clock::advance(250);
    EXPECT_TRUE(watch.isStarted());
    EXPECT_EQ(watch.elapsed(), 250);
    watch.start();  // a restart counts from zero again
    fake_clock::advance(40);
    EXPECT_EQ(watch.elapsed(), 40);
}

TEST_F(CoreStopwatchTest, StopShowsZeroAndNextStartBeginsAgain) {
    Stopwatch watch;
    watch.start();
    fake_clock::advance(700);
    watch.stop();
    EXPECT_EQ(watch.elapsed(), 0);
    EXPECT_FALSE(watch.isStarted());
    // These 100 ms pass while stopped and must not count: the result is 30, not 130.
    fake_clock::advance(100);
    watch.start();
    fake_clock::advance(30);
    EXPECT_EQ(watch.elapsed(), 30);
}

// In 32 bits 0x100 - 0xFFFFFF00 is 0x200: 0x100 ticks up to the wrap and 0x100 after it.
TEST_F(CoreStopwatchTest, ElapsedSurvivesTheTickCounterWrapping) {
    fake_clock::reset(0xFFFFFF00u);
    Stopwatch watch;
    watch.start();
    fake_clock::reset(0x100);  // the tick counter has wrapped past zero
    EXPECT_EQ(watch.elapsed(), 0x200);
}

TEST_F(CoreStopwatchTest, StepsOfTheWallClockDoNotMoveAStopwatch) {
    for (Sint64 step : fake_clock::kWallClockStepsMs) {
        SCOPED_TRACE(step);
        fake_clock::reset(1000);
        Stopwatch running;
        running.start();
        fake_clock::advance(200);
        // The step falls between two advances of a running watch, so only 200 + 100 ms may show.
        fake_clock::stepWallClock(step);
        fake_clock::advance(100);
        EXPECT_EQ(running.elapsed(), 300);
    }
}

TEST_F(CoreStopwatchTest, AStartAheadOfTheClockShowsZeroNotANegativeTime) {
    fake_clock::reset(5000);
    Stopwatch watch;
    watch.start();
    // The start now lies 4000 ms ahead; the difference must come out as 0, neither -4000 nor a
    // huge unsigned number.
    fake_clock::reset(1000);
    EXPECT_EQ(watch.elapsed(), 0);
    EXPECT_EQ(MsSince(NowMs() + 40), 0);
}

TEST_F(CoreStopwatchTest, TheRestOfAFrameIsSleptOutAndNoMore) {
    struct Case {
        int budgetMs;
        Uint32 frameTookMs;
        Sint64 wallStepMs;  // during the frame
        Uint64 expectedSleepMs;
    };
    // The sleep is the budget less the time taken, 18 - 10 = 8, and 0 once the frame overruns, as
    // with 30 of 18 ms. Wall clock steps leave it unchanged.
    const Case cases[] = {
        {18, 0, 0, 18},      {18, 10, 0, 8},
        {18, 18, 0, 0},      {18, 30, 0, 0},
        {40, 5, 0, 35},      {0, 0, 0, 0},
        {18, 10, -30000, 8}, {18, 10, -fake_clock::kYearMs, 8},
        {18, 10, 30000, 8},  {40, 0, fake_clock::kYearMs, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.budgetMs << " ms budget, " << c.frameTookMs
                                          << " ms taken, wall clock stepped by " << c.wallStepMs);
        fake_clock::reset(1000);
        Stopwatch frame;
        frame.start();
        fake_clock::stepWallClock(c.wallStepMs);
        fake_clock::advance(c.frameTookMs);
        SleepRestOfFrame(frame, c.budgetMs);
        EXPECT_EQ(fake_clock::waitedMs(), c.expectedSleepMs);
    }
}

}  // namespace
