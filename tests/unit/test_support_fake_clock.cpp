// The test clock itself: every other test's timing rests on it.
#include "fake_clock.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

// Gives each test a clock at 1000 ms with nothing scheduled and SDL's video and event queue
// running. The start is not 0, so a test can tell the controlled time from a clock that merely
// began at zero.
class FakeClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before SDL_Init: events already due are queued once SDL starts, so one left
        // over from an earlier test would reach this one.
        fake_clock::reset(1000);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    void TearDown() override {
        SDL_Quit();
        fake_clock::reset();
    }

    // Everything SDL_PollEvent has now, as (type, key symbol or x).
    static std::vector<std::pair<int, int>> drainQueue() {
        std::vector<std::pair<int, int>> seen;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Event types with neither a key nor a button give -1, so a test can still see that
            // they arrived.
            int detail = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ? e.key.keysym.sym
                         : e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ? e.button.x
                                                                                        : -1;
            seen.emplace_back(e.type, detail);
        }
        return seen;
    }
};

TEST_F(FakeClockTest, TimeMovesOnlyWhenTheCodeWaits) {
    EXPECT_EQ(1000u, SDL_GetTicks());
    EXPECT_EQ(1000u, SDL_GetTicks());
    SDL_Delay(18);
    EXPECT_EQ(1018u, SDL_GetTicks());
    usleep(500000);
    EXPECT_EQ(1518u, SDL_GetTicks());
    fake_clock::advance(2);
    EXPECT_EQ(1520u, fake_clock::now());
    // advance() is the test moving time, not the code waiting.
    EXPECT_EQ(518u, fake_clock::waitedMs());
}

Uint64 Ms(clockid_t id) {
    timespec ts{};
    EXPECT_EQ(0, clock_gettime(id, &ts));
    // Drops the part of a millisecond. The sum is 64 bits wide because the wall clock's
    // milliseconds since 1970 do not fit in 32.
    return static_cast<Uint64>(ts.tv_sec) * 1000 + static_cast<Uint64>(ts.tv_nsec) / 1000000;
}

TEST_F(FakeClockTest, TheMonotonicClockShowsTheControlledTime) {
    EXPECT_EQ(1000u, Ms(CLOCK_MONOTONIC));
    SDL_Delay(18);
    usleep(1500);
    // 18 ms and 1.5 ms make 1019.5, cut to 1019.
    EXPECT_EQ(1019u, Ms(CLOCK_MONOTONIC));
    fake_clock::reset(0xFFFFFFF0u);
    EXPECT_EQ(0xFFFFFFF0u, Ms(CLOCK_MONOTONIC));
}

// A step moves SDL 1.2's ticks and the wall clock by as much, not the
// monotonic clock; steps add up, and a reset undoes them.
TEST_F(FakeClockTest, SteppingTheWallClockLeavesTheMonotonicClock) {
    const Sint64 wallBefore = static_cast<Sint64>(Ms(CLOCK_REALTIME));
    fake_clock::stepWallClock(-30000);
    fake_clock::stepWallClock(-fake_clock::kYearMs);
    EXPECT_EQ(1000u, Ms(CLOCK_MONOTONIC));
    EXPECT_EQ(-30000 - fake_clock::kYearMs, fake_clock::wallClockStepMs());
    // The sum is below zero; the cast reduces it modulo 2^32, to match the 32-bit tick count.
    EXPECT_EQ(static_cast<Uint32>(1000 - 30000 - fake_clock::kYearMs), SDL_GetTicks());
    const Sint64 wallAfter = static_cast<Sint64>(Ms(CLOCK_REALTIME));
    // The real wall clock goes on meanwhile: a second is more than enough.
    EXPECT_NEAR(static_cast<double>(wallAfter - wallBefore),
                static_cast<double>(fake_clock::wallClockStepMs()), 1000.0);
    fake_clock::stepWallClock(45000);
    EXPECT_EQ(static_cast<Uint32>(1000 + 15000 - fake_clock::kYearMs), SDL_GetTicks());
    fake_clock::reset(1000);
    EXPECT_EQ(0, fake_clock::wallClockStepMs());
    EXPECT_EQ(1000u, SDL_GetTicks());
}

TEST_F(FakeClockTest, UsleepKeepsTheRemainderBelowOneMillisecond) {
    struct Case {
        std::vector<useconds_t> sleeps;
        Uint32 expectedMs;
    };
    const Case cases[] = {
        {{999}, 0}, {{999, 1}, 1}, {{300, 300, 300, 300}, 1}, {{1500, 1500}, 3}, {{2000000}, 2000},
    };
    for (const Case& c : cases) {
        // Also clears the part of a millisecond left over from the case before. Otherwise the 999
        // us of the first case would still be there in the third, where 999 + 1200 gives 2 ms
        // instead of 1.
        fake_clock::reset(0);
        for (useconds_t us : c.sleeps)
            usleep(us);
        EXPECT_EQ(c.expectedMs, SDL_GetTicks());
        EXPECT_EQ(c.expectedMs, fake_clock::waitedMs());
    }
}

TEST_F(FakeClockTest, ScheduledEventsArriveInOrderWhenTheirTimeComes) {
    // The calls are not in time order, but delivery is. Events with the same time keep the order
    // in which they were scheduled, so each press comes before its release.
    fake_clock::schedule(1050, fake_clock::keyDown(SDLK_RETURN));
    fake_clock::schedule(1020, fake_clock::touchDown(7, 9));
    fake_clock::schedule(1050, fake_clock::keyUp(SDLK_RETURN));
    fake_clock::schedule(1020, fake_clock::touchUp(8, 9));

    EXPECT_TRUE(drainQueue().empty());
    SDL_Delay(19);
    EXPECT_TRUE(drainQueue().empty()) << "nothing is due before 1020";
    SDL_Delay(1);
    using Seen = std::vector<std::pair<int, int>>;
    EXPECT_EQ((Seen{{SDL_MOUSEBUTTONDOWN, 7}, {SDL_MOUSEBUTTONUP, 8}}), drainQueue());
    usleep(40000);
    EXPECT_EQ((Seen{{SDL_KEYDOWN, SDLK_RETURN}, {SDL_KEYUP, SDLK_RETURN}}), drainQueue());
}

TEST_F(FakeClockTest, AnEventScheduledInThePastIsQueuedAtOnce) {
    fake_clock::schedule(10, fake_clock::quit());
    SDL_Event e;
    ASSERT_EQ(1, SDL_PollEvent(&e));
    EXPECT_EQ(SDL_QUIT, e.type);
    EXPECT_EQ(1000u, SDL_GetTicks());
}

TEST_F(FakeClockTest, EventsDueBeforeSdlStartsWaitUntilItDoes) {
    SDL_Quit();
    fake_clock::schedule(1000, fake_clock::keyDown(SDLK_SPACE));
    fake_clock::schedule(1005, fake_clock::keyDown(SDLK_ESCAPE));
    // Time moves to 1010 with no SDL queue to take the events, so both are overdue. They are kept,
    // and handed over in order once SDL starts.
    SDL_Delay(10);
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    using Seen = std::vector<std::pair<int, int>>;
    EXPECT_EQ((Seen{{SDL_KEYDOWN, SDLK_SPACE}, {SDL_KEYDOWN, SDLK_ESCAPE}}), drainQueue());
}

TEST_F(FakeClockTest, WaitEventJumpsToTheNextScheduledEvent) {
    fake_clock::schedule(61000, fake_clock::motion(3, 4, -1, 2));
    SDL_Event e;
    // Instead of blocking, the wait moves the clock 60000 ms forward to the event's time and
    // returns the event.
    ASSERT_EQ(1, SDL_WaitEvent(&e));
    EXPECT_EQ(SDL_MOUSEMOTION, e.type);
    EXPECT_EQ(3, e.motion.x);
    EXPECT_EQ(-1, e.motion.xrel);
    EXPECT_EQ(2, e.motion.yrel);
    EXPECT_EQ(61000u, SDL_GetTicks());
}

TEST_F(FakeClockTest, WaitEventWithNothingScheduledEndsWithQuit) {
    SDL_Event e;
    // A real wait would block here with no event to come. The fake answers with SDL_QUIT and
    // leaves the time alone, so a loop that waits for events can end.
    ASSERT_EQ(1, SDL_WaitEvent(&e));
    EXPECT_EQ(SDL_QUIT, e.type);
    EXPECT_EQ(1000u, SDL_GetTicks());
}

TEST_F(FakeClockTest, WaitEventReturnsAQueuedEventFirst) {
    SDL_Event pushed = fake_clock::active(0, SDL_APPINPUTFOCUS);
    SDL_PushEvent(&pushed);
    fake_clock::schedule(5000, fake_clock::quit());
    SDL_Event e;
    // Leaves the event in the queue, so the next call can still fetch it. Neither call moves on to
    // the event at 5000.
    ASSERT_EQ(1, SDL_WaitEvent(nullptr)) << "a null event only peeks";
    ASSERT_EQ(1, SDL_WaitEvent(&e));
    EXPECT_EQ(SDL_ACTIVEEVENT, e.type);
    EXPECT_EQ(0, e.active.gain);
    EXPECT_EQ(SDL_APPINPUTFOCUS, e.active.state);
    EXPECT_EQ(1000u, SDL_GetTicks());
}

TEST_F(FakeClockTest, WaitEventFailsInsteadOfHangingWithoutSdl) {
    SDL_Quit();
    fake_clock::schedule(2000, fake_clock::keyDown(SDLK_a));
    SDL_Event e;
    // An event is scheduled, but without SDL there is no queue to deliver it to, so the call
    // reports failure.
    EXPECT_EQ(0, SDL_WaitEvent(&e));
}

TEST_F(FakeClockTest, ActionsRunAtTheirTimeInSchedulingOrder) {
    std::vector<std::pair<char, Uint32>> runs;
    fake_clock::scheduleAction(1100, [&] { runs.emplace_back('b', SDL_GetTicks()); });
    fake_clock::scheduleAction(1040, [&] { runs.emplace_back('a', SDL_GetTicks()); });
    fake_clock::scheduleAction(1100, [&] {
        runs.emplace_back('c', SDL_GetTicks());
        // Scheduled from inside an action, while the 500 ms delay is still running. It must run
        // within that same delay and see 1101, not the delay's end at 1599.
        fake_clock::scheduleAction(1101, [&] { runs.emplace_back('d', SDL_GetTicks()); });
    });
    SDL_Delay(99);
    EXPECT_EQ((std::vector<std::pair<char, Uint32>>{{'a', 1040}}), runs);
    SDL_Delay(500);
    EXPECT_EQ(
        (std::vector<std::pair<char, Uint32>>{{'a', 1040}, {'b', 1100}, {'c', 1100}, {'d', 1101}}),
        runs);
    EXPECT_EQ(1599u, SDL_GetTicks());
}

TEST_F(FakeClockTest, ResetDropsWhatWasScheduled) {
    bool ran = false;
    fake_clock::scheduleAction(1500, [&] { ran = true; });
    fake_clock::schedule(1500, fake_clock::keyDown(SDLK_b));
    fake_clock::reset(0);
    // Starting again from 0, this runs well past 1500, the old due time of both.
    SDL_Delay(5000);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(drainQueue().empty());
    EXPECT_EQ(5000u, SDL_GetTicks());
}

TEST_F(FakeClockTest, WaitsOnOtherThreadsDoNotMoveTheClock) {
    std::thread other([] {
        SDL_Delay(2);
        usleep(3000);
    });
    // Both waits of the thread are over after this, so the checks cannot run too early. Destroying
    // a std::thread that was not joined would also end the program.
    other.join();
    EXPECT_EQ(1000u, SDL_GetTicks());
    EXPECT_EQ(0u, fake_clock::waitedMs());
}

TEST(FakeClockEvents, BuildersFillTheFieldsTheProgramReads) {
    SDL_Event down = fake_clock::touchDown(12, 300, 3);
    EXPECT_EQ(SDL_MOUSEBUTTONDOWN, down.type);
    EXPECT_EQ(SDL_PRESSED, down.button.state);
    EXPECT_EQ(3, down.button.button);
    EXPECT_EQ(12, down.button.x);
    EXPECT_EQ(300, down.button.y);
    SDL_Event up = fake_clock::touchUp(239, 319);
    EXPECT_EQ(SDL_MOUSEBUTTONUP, up.type);
    EXPECT_EQ(SDL_RELEASED, up.button.state);
    EXPECT_EQ(1, up.button.button);
    EXPECT_EQ(239, up.button.x);
    EXPECT_EQ(319, up.button.y);
    SDL_Event key = fake_clock::keyUp(SDLK_PAUSE);
    EXPECT_EQ(SDL_KEYUP, key.type);
    EXPECT_EQ(SDLK_PAUSE, key.key.keysym.sym);
    EXPECT_EQ(SDL_RELEASED, key.key.state);
    EXPECT_EQ(SDL_QUIT, fake_clock::quit().type);
}

}  // namespace
