// The program's wait for input: asleep on its descriptors until input or a
// quit signal comes (here a pipe stands for the X connection), SDL's own
// wait without them.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "drawing_layer.h"
#include "fake_clock.h"
#include "stopwatch.h"
#include "wait_event.h"

namespace {

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Real time: the sleeps below are the kernel's, not the test clock's.
        fake_clock::reset();
        fake_clock::useRealTime(true);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        ASSERT_EQ(0, pipe(fds));
    }
    void TearDown() override {
        close(fds[0]);
        close(fds[1]);
        SDL_Quit();
        fake_clock::useRealTime(false);
        fake_clock::reset();
    }

    void writeOneByte() { ASSERT_EQ(1, write(fds[1], "x", 1)); }

    int fds[2] = {-1, -1};
};

TEST_F(WaitTest, OneByteOnTheDescriptorEndsTheSleepAndNothingElseDoes) {
    EXPECT_FALSE(WaitForInput(fds, 1, 30)) << "nothing to read: the time runs out";
    writeOneByte();
    const Uint32 start = NowMs();
    EXPECT_TRUE(WaitForInput(fds, 1, 10000));
    EXPECT_LT(MsSince(start), 5000);
}

// A console shell's standard input, output and error come before the touch
// screen: input on the last of many descriptors ends the sleep too.
TEST_F(WaitTest, InputOnTheLastOfManyDescriptorsEndsTheSleep) {
    constexpr int kPipes = 7;
    int ends[kPipes][2];
    int readable[kPipes];
    for (int i = 0; i < kPipes; ++i) {
        ASSERT_EQ(0, pipe(ends[i]));
        readable[i] = ends[i][0];
    }
    EXPECT_FALSE(WaitForInput(readable, kPipes, 30));
    ASSERT_EQ(1, write(ends[kPipes - 1][1], "x", 1));
    const Uint32 start = SDL_GetTicks();
    EXPECT_TRUE(WaitForInput(readable, kPipes, 10000));
    EXPECT_LT(SDL_GetTicks() - start, 5000u);
    for (auto& pair : ends) {
        close(pair[0]);
        close(pair[1]);
    }
}

TEST_F(WaitTest, AnEventAlreadyQueuedIsTakenWithoutSleeping) {
    SDL_Event key = fake_clock::keyDown(13);
    ASSERT_EQ(0, SDL_PushEvent(&key));
    SDL_Event event;
    const Uint32 start = NowMs();
    ASSERT_EQ(1, WaitForEventOn(fds, 1, &event, 10000));
    EXPECT_EQ(SDL_KEYDOWN, event.type);
    EXPECT_EQ(13, event.key.keysym.sym);
    EXPECT_LT(MsSince(start), 5000);
}

TEST_F(WaitTest, WithoutInputTheTimeLimitEndsTheWait) {
    SDL_Event event;
    EXPECT_EQ(0, WaitForEventOn(fds, 1, &event, 40));
    EXPECT_EQ(0, WaitForEventOn(nullptr, 0, &event, 40)) << "the fallback keeps the limit too";
}

// SIGTERM sent just before the sleep (while it is blocked, as it is between
// the check of the queue and the sleep) is not lost: the sleep lets it
// through at once and SDL turns it into SDL_QUIT.
TEST_F(WaitTest, AQuitSignalBeforeTheSleepEndsItWithSdlQuit) {
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &term, &previous));
    ASSERT_EQ(0, raise(SIGTERM));
    SDL_Event event;
    const Uint32 start = NowMs();
    const int found = WaitForEventOn(fds, 1, &event, 10000);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_EQ(1, found);
    EXPECT_EQ(SDL_QUIT, event.type);
    EXPECT_LT(MsSince(start), 5000);
}

TEST_F(WaitTest, TheQuitSignalsAreBlockedOnlyInsideTheWait) {
    writeOneByte();
    SDL_Event event;
    WaitForEventOn(fds, 1, &event, 20);
    sigset_t now;
    ASSERT_EQ(0, pthread_sigmask(SIG_SETMASK, nullptr, &now));
    EXPECT_EQ(0, sigismember(&now, SIGTERM));
    EXPECT_EQ(0, sigismember(&now, SIGINT));
}

// On the controlled clock: the time limit is kept on the monotonic clock, so
// a step of the wall clock during the wait neither ends it early nor
// stretches it, on the descriptors and in the fallback alike.
TEST(WaitLimitTest, AWallClockStepDuringTheWaitKeepsTheLimit) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    for (int count : {1, 0}) {
        for (Sint64 step : fake_clock::kWallClockStepsMs) {
            SCOPED_TRACE(::testing::Message() << count << " descriptors, step " << step);
            fake_clock::reset(1000);
            ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
            fake_clock::scheduleAction(1050, [step] { fake_clock::stepWallClock(step); });
            SDL_Event event;
            EXPECT_EQ(0, WaitForEventOn(fds, count, &event, 200));
            EXPECT_EQ(1200u, fake_clock::now());
            SDL_Quit();
        }
    }
    close(fds[0]);
    close(fds[1]);
    fake_clock::reset();
}

// On a library that shows pushes late, the sleep after a push ends one of
// its frame intervals after its last frame, for a pump that shows the push:
// the wait on descriptors, the fallback wait and a sleep outside SDL alike.
// The screen shows it by then, and the sleep goes on to its end. With a
// library that shows pushes at once, nothing cuts the sleep.
TEST(WaitLimitTest, APushNotYetShownEndsTheSleepForAPumpThatShowsIt) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const bool linked = ScreenSurface.pushesShowLate;
    const struct {
        const char* what;
        std::function<void()> sleep;
    } sleeps[] = {
        {"the wait on descriptors",
         [&] {
             SDL_Event event;
             EXPECT_EQ(0, WaitForEventOn(fds, 1, &event, 200));
         }},
        {"the fallback wait",
         [] {
             SDL_Event event;
             EXPECT_EQ(0, WaitForEventOn(nullptr, 0, &event, 200));
         }},
        {"a sleep outside SDL", [] { SleepOutsideSdl(200); }},
    };
    for (const auto& s : sleeps) {
        for (bool late : {true, false}) {
            SCOPED_TRACE(::testing::Message() << s.what << (late ? ", late" : ", at once"));
            fake_clock::reset(1000);
            ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
            ScreenSurface.screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, SDL_SWSURFACE);
            ASSERT_NE(ScreenSurface.screen, nullptr);
            // SDL 2's dummy driver reports the window's focus as it opens.
            SDL_Event opening;
            while (SDL_PollEvent(&opening)) {
            }
            ScreenSurface.pushesShowLate = late;
            ScreenSurface.Flip(ScreenSurface.screen);
            UpdateScreenRect(10, 10, 20, 10);
            EXPECT_EQ(ScreenSurface.PushesShowWithinMs(), late ? DrawingLayer::kLateShowMs : -1);
            int soonAfter = 0;
            fake_clock::scheduleAction(1000 + DrawingLayer::kLateShowMs + 1, [&soonAfter] {
                soonAfter = ScreenSurface.PushesShowWithinMs();
            });
            s.sleep();
            EXPECT_EQ(soonAfter, -1) << "shown by a pump one frame interval after the push";
            EXPECT_EQ(1200u, fake_clock::now());
            ScreenSurface.screen = nullptr;
            SDL_Quit();
        }
    }
    ScreenSurface.pushesShowLate = linked;
    close(fds[0]);
    close(fds[1]);
    fake_clock::reset();
}

}  // namespace
