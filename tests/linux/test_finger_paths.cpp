// The deliberate finger paths (finger_paths.h) played on the linux layer as a
// touch panel's evdev reports, each stamped with the kernel time at which the
// panel made it: through the reader (PlatformPumpInput, SDL's queue,
// PlatformEventTime) into the lock screen's main loop with the unlock slider
// shown. Every one of them unlocks, on a BTN_TOUCH panel and on a multitouch
// protocol B panel; a pocket's strokes on the same arrow do not.
//
// The reports go into the device as the controlled clock reaches their
// times, whatever the program is doing then: those a panel makes during the
// blocking press pulse are read after it, with the times they were made at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "clock_widget.h"
#include "drawing_layer.h"
#include "dummy_screen.h"
#include "evdev_input.h"
#include "fake_clock.h"
#include "fake_evdev.h"
#include "finger_paths.h"
#include "globals.h"
#include "info_panel.h"
#include "input_descriptors.h"
#include "test_files.h"
#include "touch_events.h"
#include "unlock_slider.h"
#include "wait_event.h"

using fake_evdev::At;
using finger_paths::FingerPath;
using finger_paths::Motion;
using test_files::ScopedEnv;
using test_files::TempDir;

namespace {

constexpr int kRawMax = 4095;
// How long the program runs on after the release: an unlock has happened by
// then, and the arrow of a refused stroke is on its way back.
constexpr Uint32 kAfterReleaseMs = 300;
// Between two paths: the contact of one is no chatter of the next.
constexpr Uint32 kBetweenPathsMs = 2000;

// The panel's raw value for a screen pixel; the panel reports nothing
// beyond its edges.
int Raw(int pixel, int size) {
    return std::clamp(pixel, 0, size - 1) * kRawMax / (size - 1);
}

// What a panel reports as a contact lands, moves and leaves. The kernel
// sends an axis only when its value changed, and a report only when
// something did.
class Panel {
public:
    virtual ~Panel() = default;
    virtual fake_evdev::Description Describe() const = 0;
    virtual std::vector<input_event> Press(Uint32 ms, int x, int y) = 0;
    virtual std::vector<input_event> Release(Uint32 ms) = 0;

    std::vector<input_event> Move(Uint32 ms, int x, int y) {
        std::vector<input_event> report;
        const int rawX = Raw(x, touch::kScreenWidth), rawY = Raw(y, touch::kScreenHeight);
        if (rawX != rawX_) report.push_back(At(ms, EV_ABS, xCode_, rawX));
        if (rawY != rawY_) report.push_back(At(ms, EV_ABS, yCode_, rawY));
        rawX_ = rawX;
        rawY_ = rawY;
        if (!report.empty()) report.push_back(At(ms, EV_SYN, SYN_REPORT, 0));
        return report;
    }

protected:
    Panel(int xCode, int yCode) : xCode_(xCode), yCode_(yCode) {}
    // The contact's axes as it lands: both sent.
    std::vector<input_event> Land(Uint32 ms, int x, int y) {
        rawX_ = Raw(x, touch::kScreenWidth);
        rawY_ = Raw(y, touch::kScreenHeight);
        return {At(ms, EV_ABS, xCode_, rawX_), At(ms, EV_ABS, yCode_, rawY_)};
    }

private:
    int xCode_, yCode_;
    int rawX_ = -1, rawY_ = -1;
};

class TouchScreenPanel : public Panel {
public:
    TouchScreenPanel() : Panel(ABS_X, ABS_Y) {}
    fake_evdev::Description Describe() const override {
        return fake_evdev::TouchScreen("Resistive Touchscreen", kRawMax);
    }
    std::vector<input_event> Press(Uint32 ms, int x, int y) override {
        std::vector<input_event> report = Land(ms, x, y);
        report.push_back(At(ms, EV_KEY, BTN_TOUCH, 1));
        report.push_back(At(ms, EV_SYN, SYN_REPORT, 0));
        return report;
    }
    std::vector<input_event> Release(Uint32 ms) override {
        return {At(ms, EV_KEY, BTN_TOUCH, 0), At(ms, EV_SYN, SYN_REPORT, 0)};
    }
};

// Slot 0 holds the finger; each contact has a tracking id of its own.
class ProtocolBPanel : public Panel {
public:
    ProtocolBPanel() : Panel(ABS_MT_POSITION_X, ABS_MT_POSITION_Y) {}
    fake_evdev::Description Describe() const override {
        return fake_evdev::ProtocolB("Capacitive TouchScreen", kRawMax);
    }
    std::vector<input_event> Press(Uint32 ms, int x, int y) override {
        std::vector<input_event> report{At(ms, EV_ABS, ABS_MT_SLOT, 0),
                                        At(ms, EV_ABS, ABS_MT_TRACKING_ID, ++trackingId_)};
        for (const input_event& axis : Land(ms, x, y))
            report.push_back(axis);
        report.push_back(At(ms, EV_SYN, SYN_REPORT, 0));
        return report;
    }
    std::vector<input_event> Release(Uint32 ms) override {
        return {At(ms, EV_ABS, ABS_MT_TRACKING_ID, -1), At(ms, EV_SYN, SYN_REPORT, 0)};
    }

private:
    int trackingId_ = 100;
};

// Strokes of a pocket's from tests/e2e/touch_paths.py, on the arrow: each
// would carry it beyond its end. A stroke off the row is followed until the
// motion that would reach the end; a jump moves nothing.
struct PocketPath {
    FingerPath path;
    bool followedAtFirst;
};

std::vector<PocketPath> PocketPaths() {
    FingerPath zigzag{"sliding: steps of 40 px rising and falling 8 px in turn", {}};
    for (int i = 0; i < 5; ++i)
        zigzag.motions.push_back({12 * (i + 1), 40, i % 2 ? 8 : -8});
    return {
        {{"fabric: 8 steps up and right, 9-19 ms apart",
          {{12, 22, -9},
           {31, 32, -12},
           {43, 25, -10},
           {58, 28, -15},
           {72, 25, -4},
           {88, 21, -6},
           {99, 30, -19},
           {117, 24, -17}}},
         true},
        {zigzag, true},
        {{"press and jump: one motion of 200 px 10 ms after the press", {{10, 200, 0}}}, false}};
}

// What became of a path: whether it unlocked, how far the arrow went as the
// passes left it, the times of the reports sent and the report times the
// dispatch judged touch events by.
struct Outcome {
    bool unlocked = false;
    int farthestArrowX = 0;
    std::vector<Uint32> reportTimes;
    std::vector<Uint32> eventTimes;
};

class FingerPathsOnTheLinuxLayer : public test_screen::DummyScreenTest {
protected:
    void SetUp() override {
        linux_layer::CloseInput();
        fake_clock::reset(kStartMs);
        std::remove(config.filePath().c_str());
        config.reload();
        mkdir((root.path() + "/dev").c_str(), 0755);
        mkdir((root.path() + "/dev/input").c_str(), 0755);
        DummyScreenTest::SetUp();
        if (HasFatalFailure()) return;
        wallpaper = SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenWidth, kScreenHeight, 24, 0xFF0000,
                                         0x00FF00, 0x0000FF, 0);
        ASSERT_NE(wallpaper, nullptr);
        ScreenSurface.BlitTopLeft(wallpaper, ScreenSurface.screen);
        // The default theme, from the repository's data/.
        clockWidget.Create(20, 120, wallpaper);
        unlockSlider.Create(wallpaper);
        infoPanel.Create(wallpaper);
        ASSERT_NE(unlockSlider.arrow, nullptr);
        app.wallpaper = wallpaper;
    }

    void TearDown() override {
        linux_layer::CloseInput();
        app.wallpaper = nullptr;
        unlockSlider.Reset();
        clockWidget.Reset();
        infoPanel.Reset();
        app.running = false;
        ForgetTouches();
        ScreenSurface.FreeSurface(wallpaper);
        DummyScreenTest::TearDown();
        std::remove(config.filePath().c_str());
        config.reload();
        fake_clock::reset();
    }

    // The program's state as at its start: an unlock ends the process, so
    // each path meets a program that has seen no touch yet.
    static void ForgetTouches() {
        app.userActivity = false;
        app.lit = 1;
        app.lastMotionDx = app.lastMotionDy = 0;
        app.touchPace = TouchPace();
        app.touchStroke = TouchStroke();
    }

    // Plays the path on the arrow's centre of the shown slider, on a new
    // panel of the kind given, and runs the main loop until the program
    // ends or kAfterReleaseMs after the release.
    Outcome Play(const FingerPath& path, Panel& panel) {
        Outcome outcome;
        SDL_Event left;
        while (SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        }
        fake_evdev::Node node(root.path() + "/dev/input/event0", panel.Describe());
        ::testing::internal::CaptureStderr();
        PlatformOpenInput();
        ::testing::internal::GetCapturedStderr();
        FindInputDescriptors();
        EXPECT_EQ(node.requests().clockId, CLOCK_MONOTONIC);

        ForgetTouches();
        unlockSlider.Reset();
        unlockSlider.Create(wallpaper);
        unlockSlider.ShowHide(-1);
        const Uint32 pressMs = fake_clock::now() + kBetweenPathsMs;
        int x = unlockSlider.x + unlockSlider.arrowX + unlockSlider.arrow->w / 2;
        int y = unlockSlider.y + unlockSlider.arrowY + unlockSlider.arrow->h / 2;
        Send(node, pressMs, panel.Press(pressMs, x, y), outcome);
        Uint32 lastMs = pressMs;
        for (const Motion& m : path.motions) {
            x += m.dx;
            y += m.dy;
            lastMs = pressMs + static_cast<Uint32>(m.ms);
            Send(node, lastMs, panel.Move(lastMs, x, y), outcome);
        }
        const Uint32 releaseMs = lastMs + 20;
        Send(node, releaseMs, panel.Release(releaseMs), outcome);
        const Uint32 endMs = releaseMs + kAfterReleaseMs;
        fake_clock::scheduleAction(endMs, [] {});

        // Nothing else ends the program here: no quit signal comes, and the
        // end of the run is scheduled, so that no wait of the controlled
        // clock runs out of things to come.
        RunMainLoopUntil(endMs, outcome);
        outcome.unlocked = !app.running;
        linux_layer::CloseInput();
        // The reports after an unlock are never sent: the device is gone.
        fake_clock::reset(fake_clock::now());
        return outcome;
    }

    // The report goes into the device when the clock reaches its time.
    static void Send(fake_evdev::Node& node, Uint32 ms, const std::vector<input_event>& report,
                     Outcome& outcome) {
        if (report.empty()) return;
        outcome.reportTimes.push_back(ms);
        fake_clock::scheduleAction(ms, [&node, report] { EXPECT_TRUE(node.Send(report)); });
    }

    // The main loop's passes as the program runs them; after each, the
    // report time the dispatch gave the last touch event it took.
    static void RunMainLoopUntil(Uint32 endMs, Outcome& outcome) {
        MainLoopClocks clocks;
        clocks.refresh.start();
        clocks.light.start();
        app.running = true;
        app.eventTimed = false;
        while (app.running && fake_clock::now() < endMs) {
            app.runPass(clocks);
            outcome.farthestArrowX = std::max(outcome.farthestArrowX, unlockSlider.arrowX);
            if (app.eventTimed) outcome.eventTimes.push_back(app.eventMs);
            app.eventTimed = false;
        }
    }

    static constexpr Uint32 kStartMs = 100000;
    TempDir root;
    ScopedEnv sysRoot{"VORLA_SYS_ROOT", root.path()};
    ScopedEnv touchDevices{"VORLA_TOUCH_DEVICES", nullptr};
    ScopedEnv keyboards{"VORLA_KEYBOARDS", nullptr};
    ScopedEnv calibration{"VORLA_TOUCH_CALIBRATION", nullptr};
    SDL_Surface* wallpaper = nullptr;
};

// Every time the dispatch judged a touch event by is the time a report of
// the path was made at.
bool AllReportTimes(const Outcome& outcome) {
    return std::all_of(outcome.eventTimes.begin(), outcome.eventTimes.end(), [&](Uint32 ms) {
        return std::find(outcome.reportTimes.begin(), outcome.reportTimes.end(), ms) !=
               outcome.reportTimes.end();
    });
}

TEST_F(FingerPathsOnTheLinuxLayer, EveryDeliberatePathUnlocksThroughTheReader) {
    const std::vector<FingerPath> paths = finger_paths::ReadFingerPaths();
    ASSERT_GE(paths.size(), 40u);
    TouchScreenPanel touchScreen;
    ProtocolBPanel protocolB;
    for (Panel* panel : std::initializer_list<Panel*>{&touchScreen, &protocolB}) {
        int unlocked = 0;
        for (const FingerPath& path : paths) {
            SCOPED_TRACE(panel->Describe().name + ": " + path.label);
            const Outcome outcome = Play(path, *panel);
            EXPECT_TRUE(outcome.unlocked);
            EXPECT_FALSE(outcome.eventTimes.empty()) << "the reader gave no report time";
            EXPECT_TRUE(AllReportTimes(outcome));
            if (outcome.unlocked) ++unlocked;
        }
        std::printf("%s: %d of %zu deliberate paths unlock\n", panel->Describe().name.c_str(),
                    unlocked, paths.size());
    }
}

TEST_F(FingerPathsOnTheLinuxLayer, APocketsStrokesOnTheArrowDoNotUnlock) {
    TouchScreenPanel touchScreen;
    ProtocolBPanel protocolB;
    for (Panel* panel : std::initializer_list<Panel*>{&touchScreen, &protocolB}) {
        for (const PocketPath& pocket : PocketPaths()) {
            SCOPED_TRACE(panel->Describe().name + ": " + pocket.path.label);
            const Outcome outcome = Play(pocket.path, *panel);
            EXPECT_FALSE(outcome.unlocked);
            EXPECT_EQ(pocket.followedAtFirst, outcome.farthestArrowX > unlockSlider.RestX());
            EXPECT_FALSE(outcome.eventTimes.empty()) << "the reader gave no report time";
            EXPECT_TRUE(AllReportTimes(outcome));
        }
    }
}

}  // namespace
