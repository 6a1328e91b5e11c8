// The lock screen's event dispatch: touches driving the widgets while lit,
// the light-up key while dark, and the ways out (SDL_QUIT, focus loss).
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "device.h"
#include "test_files.h"
#include "test_widgets_support.h"

namespace {

using test_files::ReadLines;

using namespace widgets_test;

constexpr int kOkKey = 13;
constexpr int kSpaceKey = 32;

class DispatchTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        CreateFixtureWidgets();
        app.running = true;
        host::resetSimulatedDevice();
    }
    static void Queue(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events)
            SDL_PushEvent(&e);
    }
};

TEST_F(DispatchTest, OneTouchDragsClockAndPanelTogetherAndReleaseSettlesThePanel) {
    clockWidget.MoveTo(20, 24);  // its top on the hidden panel's bottom edge
    Queue({fake_clock::touchDown(30, 24), fake_clock::motion(34, 34, 4, 10)});
    app.dispatchEvents();
    EXPECT_TRUE(clockWidget.dragging);
    EXPECT_TRUE(infoPanel.dragging);
    EXPECT_EQ(clockWidget.x, 24);
    EXPECT_EQ(clockWidget.y, 34);
    EXPECT_EQ(infoPanel.y, -26);  // its bottom on the clock's top
    EXPECT_TRUE(app.userActivity);

    app.userActivity = false;
    Queue({fake_clock::touchUp(34, 34)});
    app.dispatchEvents();
    // The stroke pulled down: the panel shows, pushing the clock ahead.
    EXPECT_FALSE(clockWidget.dragging);
    EXPECT_FALSE(infoPanel.dragging);
    EXPECT_EQ(infoPanel.y, 0);
    EXPECT_EQ(clockWidget.y, 60);
    EXPECT_FALSE(app.userActivity) << "the release accepts nothing the motion had not";
}

TEST_F(DispatchTest, EveryDragInProgressFollowsTheSameMotion) {
    unlockSlider.MoveTo(0, 290);
    clockWidget.dragging = true;
    infoPanel.dragging = true;
    unlockSlider.panelDragging = true;
    unlockSlider.arrowDragging = true;
    Queue({fake_clock::motion(0, 0, 12, -4)});
    app.dispatchEvents();
    EXPECT_EQ(app.lastMotionDx, 12);
    EXPECT_EQ(app.lastMotionDy, -4);
    EXPECT_EQ(clockWidget.x, 32);
    EXPECT_EQ(clockWidget.y, 116);
    EXPECT_EQ(unlockSlider.y, 286);
    EXPECT_EQ(unlockSlider.arrowX, 32);
    EXPECT_EQ(infoPanel.y, -36);  // already hidden as far as it goes
}

TEST_F(DispatchTest, TapSettlesAPanelByTheLastMotionSeen) {
    struct Case {
        int lastDy;
        int tapX, tapY;
        bool infoPanelTapped;
        int wantY;
    };
    // A tap pulls nothing: it opens no panel, whatever the last motion
    // seen; one that last went the closing way closes a shown panel.
    const Case cases[] = {
        {7, 5, 10, true, -36},    {-7, 5, 10, true, -36},  {0, 5, 10, true, 0},
        {-7, 5, 310, false, 305}, {7, 5, 310, false, 305}, {0, 5, 310, false, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.infoPanelTapped ? "panel " : "slider ") << c.lastDy);
        infoPanel.MoveTo(0, 0);
        unlockSlider.MoveTo(0, 270);
        // A motion of an earlier gesture that dragged nothing, then a tap.
        Queue({fake_clock::motion(200, 200, 0, c.lastDy), fake_clock::touchDown(c.tapX, c.tapY),
               fake_clock::touchUp(c.tapX, c.tapY)});
        app.dispatchEvents();
        EXPECT_EQ(c.infoPanelTapped ? infoPanel.y : unlockSlider.y, c.wantY);
    }
}

TEST_F(DispatchTest, ArrowDragVibratesReturnsOnReleaseAndUnlocksAtTheEnd) {
    unlockSlider.ShowHide(-1);  // arrow at (20, 287), 40x30
    Queue({fake_clock::touchDown(30, 300)});
    app.dispatchEvents();
    // A finger covers 50 px in 20 ms (no jump).
    fake_clock::advance(20);
    Queue({fake_clock::motion(80, 300, 50, 0)});
    app.dispatchEvents();
    EXPECT_TRUE(unlockSlider.arrowDragging);
    EXPECT_FALSE(unlockSlider.panelDragging);
    EXPECT_EQ(host::simulatedDevice().vibrations, 1);
    EXPECT_EQ(host::simulatedDevice().lastVibrationMs, 50);
    EXPECT_EQ(unlockSlider.arrowX, 70);
    EXPECT_EQ(unlockSlider.y, 270);

    Queue({fake_clock::touchUp(80, 300)});
    app.dispatchEvents();
    EXPECT_TRUE(unlockSlider.arrowReturning);
    EXPECT_FALSE(unlockSlider.arrowDragging);
    EXPECT_FALSE(unlockSlider.ReturnStep());
    EXPECT_EQ(unlockSlider.arrowX, 62);

    // Caught again during the glide: the glide stops, a new drag begins;
    // but a stroke that did not carry the arrow from its rest does not
    // unlock: the arrow glides back.
    fake_clock::advance(100);
    Queue({fake_clock::touchDown(90, 300)});
    app.dispatchEvents();
    EXPECT_FALSE(unlockSlider.arrowReturning);
    EXPECT_TRUE(unlockSlider.arrowDragging);
    EXPECT_EQ(host::simulatedDevice().vibrations, 2);
    for (int x : {149, 208, 209}) {
        fake_clock::advance(20);
        Queue({fake_clock::motion(x, 300, 59, 0)});
        app.dispatchEvents();
    }
    EXPECT_TRUE(app.running);
    EXPECT_TRUE(unlockSlider.arrowReturning);
    Queue({fake_clock::touchUp(209, 300)});
    app.dispatchEvents();
    while (unlockSlider.arrowReturning)
        ASSERT_FALSE(unlockSlider.ReturnStep());

    // From its rest, the same stroke unlocks at the first motion beyond the
    // end.
    fake_clock::advance(100);
    Queue({fake_clock::touchDown(30, 300)});
    app.dispatchEvents();
    for (int x : {90, 150, 200}) {
        fake_clock::advance(20);
        Queue({fake_clock::motion(x, 300, x == 200 ? 40 : 60, 0)});
        app.dispatchEvents();
    }
    EXPECT_TRUE(app.running);
    Queue({fake_clock::motion(201, 300, 1, 0)});
    app.dispatchEvents();
    EXPECT_FALSE(app.running);
    EXPECT_EQ(unlockSlider.arrowX, 180);
}

TEST_F(DispatchTest, SettingsButtonShowsPressedAtOnceAndOpensTheSettingsOnRelease) {
    Write(keys::InfoStartupVisible, true);  // the panel stays shown after the visit
    infoPanel.ShowHide(1);                  // button at (90, 2), 60x20
    Queue({fake_clock::touchDown(100, 10)});
    app.dispatchEvents();
    EXPECT_TRUE(infoPanel.buttonPressed);
    EXPECT_FALSE(infoPanel.dragging);
    EXPECT_TRUE(ShowsColor(95, 5, kButtonPressedColor));
    EXPECT_EQ(host::simulatedDevice().vibrations, 0);

    // SDL_QUIT right after the release closes the settings page again.
    fake_clock::advance(100);  // a finger's tap
    Queue({fake_clock::touchUp(100, 10), fake_clock::quit()});
    app.dispatchEvents();
    EXPECT_FALSE(infoPanel.buttonPressed);
    EXPECT_EQ(host::simulatedDevice().vibrations, 1);
    EXPECT_FALSE(app.running);
    // The lock screen is back, with the button released.
    EXPECT_TRUE(ShowsColor(95, 5, kButtonColor));
    EXPECT_TRUE(ShowsColor(25, 125, kClockColor));
}

// A contact that lands again right after the release is chattering, not
// tapping: the page opens only when no press follows within 35 ms.
TEST_F(DispatchTest, ATapOfTheSettingsButtonFollowedAtOnceByAPressOpensNothing) {
    struct Case {
        int pressAfterMs;
        bool opens;
    };
    for (const Case c : {Case{20, false}, Case{34, false}, Case{36, true}}) {
        SCOPED_TRACE(c.pressAfterMs);
        host::resetSimulatedDevice();
        app.running = true;
        infoPanel.ShowHide(1);  // button at (90, 2), 60x20
        fake_clock::advance(1000);
        Queue({fake_clock::touchDown(100, 10)});
        app.dispatchEvents();
        fake_clock::advance(100);  // held as a finger's tap is
        Queue({fake_clock::touchUp(100, 10)});
        fake_clock::schedule(fake_clock::now() + static_cast<Uint32>(c.pressAfterMs),
                             fake_clock::touchDown(100, 10));
        fake_clock::schedule(fake_clock::now() + static_cast<Uint32>(c.pressAfterMs),
                             fake_clock::quit());
        app.dispatchEvents();
        // Opening the page vibrates; the quit then closes the page, or
        // without it, the lock screen.
        EXPECT_EQ(c.opens ? 1 : 0, host::simulatedDevice().vibrations);
        EXPECT_FALSE(app.running);
        Queue({fake_clock::touchUp(100, 10)});
        app.dispatchEvents();
    }
}

// A motion of 100 px 10 ms after the touch event before: no finger's.
void QueueJumpAfter(int x, int y) {
    fake_clock::advance(10);
    SDL_Event jump = fake_clock::motion(x + 100, y, 100, 0);
    SDL_PushEvent(&jump);
    app.dispatchEvents();
}

// Motions a finger makes, dx px every 20 ms.
void QueueFingerMotions(int x, int y, int dx, int dy, int count) {
    for (int i = 1; i <= count; ++i) {
        fake_clock::advance(20);
        SDL_Event step = fake_clock::motion(x + i * dx, y + i * dy, dx, dy);
        SDL_PushEvent(&step);
        app.dispatchEvents();
    }
}

// A panel opens only for a finger's pull: a stroke that went sideways half
// as far as along the panel's column or more, or a chattering contact's,
// lets it fall back into its strip however its last motion went; closing
// needs no pull.
TEST_F(DispatchTest, APanelOpensOnlyForAStrokeThatPulledItAlongItsColumn) {
    struct Case {
        const char* what;
        bool slider;
        int dx, dy;
        int msSinceRelease;
        int wantY;
    };
    const Case cases[] = {
        {"info panel pulled down", false, 4, 10, 1000, 0},
        {"info panel drawn down half as far sideways", false, 5, 10, 1000, -36},
        {"info panel pulled down by a chattering contact", false, 0, 10, 20, -36},
        {"slider pulled up", true, -4, -10, 1000, 270},
        {"slider drawn up half as far sideways", true, 5, -10, 1000, 305},
        {"slider pulled up by a chattering contact", true, 0, -10, 20, 305},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        infoPanel.MoveTo(0, -36);
        unlockSlider.MoveTo(0, 305);
        clockWidget.MoveTo(20, 120);
        const int x = 120, y = c.slider ? 312 : 10;
        fake_clock::advance(1000);
        Queue({fake_clock::touchDown(x, y), fake_clock::touchUp(x, y)});
        app.dispatchEvents();
        fake_clock::advance(static_cast<Uint32>(c.msSinceRelease));
        Queue({fake_clock::touchDown(x, y)});
        app.dispatchEvents();
        QueueFingerMotions(x, y, c.dx, c.dy, 2);
        Queue({fake_clock::touchUp(x + 2 * c.dx, y + 2 * c.dy)});
        app.dispatchEvents();
        EXPECT_EQ(c.slider ? unlockSlider.y : infoPanel.y, c.wantY);
    }
}

TEST_F(DispatchTest, AJumpEndsTheDragsAsAReleaseAndTheRestOfTheTouchMovesNothing) {
    clockWidget.MoveTo(20, 24);  // its top on the hidden panel's bottom edge
    Queue({fake_clock::touchDown(30, 24)});
    app.dispatchEvents();
    QueueFingerMotions(30, 24, 4, 10, 1);
    ASSERT_EQ(infoPanel.y, -26);
    QueueJumpAfter(34, 34);
    // The panel settled by the motion before the jump (a pull down: shown,
    // the clock pushed ahead), the clock dropped.
    EXPECT_FALSE(clockWidget.dragging);
    EXPECT_FALSE(infoPanel.dragging);
    EXPECT_EQ(infoPanel.y, 0);
    EXPECT_EQ(clockWidget.x, 24);
    EXPECT_EQ(clockWidget.y, 60);

    QueueFingerMotions(134, 34, -10, -5, 3);
    EXPECT_EQ(clockWidget.x, 24);
    EXPECT_EQ(clockWidget.y, 60);
    EXPECT_EQ(infoPanel.y, 0);
    EXPECT_EQ(app.lastMotionDy, 10) << "the ignored motions settle no later tap";
    Queue({fake_clock::touchUp(110, 14)});
    app.dispatchEvents();
    EXPECT_EQ(infoPanel.y, 0);

    // The next touch drags again.
    Queue({fake_clock::touchDown(40, 70)});
    app.dispatchEvents();
    QueueFingerMotions(40, 70, -10, 0, 2);
    EXPECT_TRUE(clockWidget.dragging);
    EXPECT_EQ(clockWidget.x, 4);
}

TEST_F(DispatchTest, AJumpSendsTheArrowBackAndTheWalkAfterItCannotUnlock) {
    unlockSlider.ShowHide(-1);  // arrow at (20, 287), 40x30
    Queue({fake_clock::touchDown(30, 300)});
    app.dispatchEvents();
    QueueFingerMotions(30, 300, 50, 0, 1);
    ASSERT_EQ(unlockSlider.arrowX, 70);
    QueueJumpAfter(80, 300);
    EXPECT_FALSE(unlockSlider.arrowDragging);
    EXPECT_TRUE(unlockSlider.arrowReturning);
    // Far enough to the right to carry the arrow beyond its end.
    QueueFingerMotions(180, 300, 30, 0, 8);
    EXPECT_TRUE(app.running);
    EXPECT_EQ(unlockSlider.arrowX, 70);
    EXPECT_TRUE(unlockSlider.arrowReturning);
    EXPECT_EQ(host::simulatedDevice().vibrations, 1) << "the press's pulse only";
}

TEST_F(DispatchTest, AJumpLetsTheSettingsButtonGoWithoutOpeningTheSettings) {
    infoPanel.ShowHide(1);  // button at (90, 2), 60x20
    Queue({fake_clock::touchDown(100, 10)});
    app.dispatchEvents();
    ASSERT_TRUE(ShowsColor(95, 5, kButtonPressedColor));
    QueueJumpAfter(100, 10);
    EXPECT_FALSE(infoPanel.buttonPressed);
    EXPECT_TRUE(ShowsColor(95, 5, kButtonColor));
    // Were the settings page to open, the SDL_QUIT would close it again.
    Queue({fake_clock::touchUp(200, 10), fake_clock::quit()});
    app.dispatchEvents();
    EXPECT_EQ(host::simulatedDevice().vibrations, 0) << "no release pulse: no settings page";
    EXPECT_TRUE(ShowsColor(95, 5, kButtonColor));
    EXPECT_EQ(infoPanel.y, 0);
}

TEST_F(DispatchTest, LitKeysCountOnlyAsTheLightUpKeyIsReleased) {
    struct Case {
        SDL_Event event;
        int lightUpKey;
        bool activity;
    };
    const Case cases[] = {
        {fake_clock::keyUp(kOkKey), kOkKey, true},
        {fake_clock::keyUp(kSpaceKey), kOkKey, false},
        {fake_clock::keyDown(kOkKey), kOkKey, false},
        {fake_clock::keyUp(kSpaceKey), kSpaceKey, true},
    };
    for (const Case& c : cases) {
        Write(keys::LightUpKey, c.lightUpKey);
        app.userActivity = false;
        Queue({c.event});
        app.dispatchEvents();
        EXPECT_EQ(app.userActivity, c.activity);
    }
}

TEST_F(DispatchTest, SdlQuitWhileLitEndsTheLoopWithoutExiting) {
    Queue({fake_clock::quit()});
    app.dispatchEvents();
    EXPECT_FALSE(app.running);
}

TEST_F(DispatchTest, DarkOnlyTheLightUpKeyWakesOtherKeysPutTheLightsOut) {
    struct Case {
        int lightUpKey;
        int otherKey;
    };
    for (const Case& c : {Case{kOkKey, kSpaceKey}, Case{kSpaceKey, kOkKey}}) {
        SCOPED_TRACE(c.lightUpKey);
        Write(keys::LightUpKey, c.lightUpKey);
        host::resetSimulatedDevice();
        app.lit = 0;
        app.userActivity = false;
        Queue({fake_clock::touchDown(30, 130), fake_clock::motion(40, 140, 10, 10),
               fake_clock::touchUp(40, 140), fake_clock::keyUp(c.lightUpKey),
               fake_clock::keyDown(c.otherKey), fake_clock::keyDown(c.lightUpKey)});
        app.dispatchEvents();
        EXPECT_TRUE(app.userActivity);
        EXPECT_FALSE(host::simulatedDevice().keyLightOn);
        EXPECT_FALSE(host::simulatedDevice().screenOn);
        // Touches are ignored in the dark.
        EXPECT_FALSE(clockWidget.dragging);
        EXPECT_EQ(clockWidget.y, 120);
    }
}

TEST_F(DispatchTest, DarkWaitRetriesAfterAFailedWaitWithoutSpinning) {
    // Without the event system every wait fails until it comes back.
    ScreenSurface.screen = nullptr;
    SDL_Quit();
    fake_clock::schedule(0, fake_clock::keyDown(kOkKey));
    fake_clock::scheduleAction(500, [] { SDL_Init(SDL_INIT_VIDEO); });
    app.lit = 0;
    app.dispatchEvents();
    EXPECT_TRUE(app.userActivity);
    EXPECT_GE(fake_clock::waitedMs(), 500u);
}

TEST_F(DispatchTest, FocusEventsOtherThanInputFocusLossDoNothing) {
    const std::vector<std::vector<SDL_Event>> cases = {
        {fake_clock::active(1, SDL_APPINPUTFOCUS)},
        {fake_clock::active(0, SDL_APPMOUSEFOCUS)},
        {fake_clock::active(0, SDL_APPACTIVE)},
        {fake_clock::active(0, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS)},
    };
    for (int lit : {1, 0}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "lit " << lit << " case " << i);
            app.lit = lit;
            for (SDL_Event e : cases[i])
                SDL_PushEvent(&e);
            app.dispatchEvents();
            while (app.lit == 0 && SDL_PollEvent(nullptr))
                app.dispatchEvents();
            EXPECT_TRUE(app.running);
            EXPECT_FALSE(app.userActivity);
        }
    }
}

class DispatchExitTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        trace = dir.file("device.trace");
        setenv("VORLA_DEVICE_TRACE", trace.c_str(), 1);
        savedDevice = ezx;
        // As in the dark state: the phone's own sleep time switched off.
        ezx.normalLcdSleepTime = 45;
        ezx.normalBrightness = 80;
        ezx.setBrightness(0);
        ezx.setLcdSleepTime(0);
        std::remove(trace.c_str());
    }
    void TearDown() override {
        unsetenv("VORLA_DEVICE_TRACE");
        ezx = savedDevice;
        DispatchTest::TearDown();
    }
    std::string trace;
    EzxDevice savedDevice;
};

// A loss that nothing in the queue takes back ends the program, also when
// only the pointer comes back or when the focus is lost again after a regain.
TEST_F(DispatchExitTest, LosingInputFocusRestoresTheDisplayAndExits) {
    const std::vector<std::vector<SDL_Event>> cases = {
        {fake_clock::active(0, SDL_APPINPUTFOCUS)},
        {fake_clock::active(0, SDL_APPINPUTFOCUS), fake_clock::active(1, SDL_APPMOUSEFOCUS)},
        {fake_clock::active(0, SDL_APPINPUTFOCUS), fake_clock::active(1, SDL_APPINPUTFOCUS),
         fake_clock::active(0, SDL_APPINPUTFOCUS)},
    };
    for (int lit : {1, 0}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "lit " << lit << " case " << i);
            std::remove(trace.c_str());
            EXPECT_EXIT(
                {
                    app.lit = lit;
                    for (SDL_Event e : cases[i])
                        SDL_PushEvent(&e);
                    for (;;)
                        app.dispatchEvents();
                },
                testing::ExitedWithCode(1), "");
            const std::vector<std::string> want{"screen on", "lcd-sleep 45", "backlight 0",
                                                "backlight 80"};
            EXPECT_EQ(ReadLines(trace), want);
        }
    }
}

// A loss whose regain is already queued is taken back only where SDL 1.2 on
// SDL 2 reports the opening of its window so, before the first frame; on
// the classic library, and once a frame has been shown, it ends the program.
TEST_F(DispatchExitTest, AQueuedRegainTakesTheLossBackOnlyOnSdl2BeforeTheFirstFrame) {
    const std::vector<std::vector<SDL_Event>> cases = {
        {fake_clock::active(0, SDL_APPINPUTFOCUS), fake_clock::active(1, SDL_APPINPUTFOCUS)},
        {fake_clock::active(0, SDL_APPMOUSEFOCUS), fake_clock::active(0, SDL_APPINPUTFOCUS),
         fake_clock::active(1, SDL_APPMOUSEFOCUS),
         fake_clock::active(1, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS)},
    };
    for (bool shown : {false, true}) {
        const bool takenBack = LinkedLibraryIsOnSdl2() && !shown;
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "first frame shown " << shown << " case " << i);
            app.firstFrameShown = shown;
            const auto dispatch = [&] {
                for (SDL_Event e : cases[i])
                    SDL_PushEvent(&e);
                app.dispatchEvents();
            };
            if (takenBack) {
                dispatch();
                EXPECT_TRUE(app.running);
            } else {
                EXPECT_EXIT(
                    {
                        dispatch();
                        std::exit(3);
                    },
                    testing::ExitedWithCode(1), "");
            }
        }
    }
    app.firstFrameShown = false;
}

TEST_F(DispatchExitTest, SdlQuitWhileDarkQuitsAtOnce) {
    EXPECT_EXIT(
        {
            app.lit = 0;
            Queue({fake_clock::quit()});
            app.dispatchEvents();
        },
        testing::ExitedWithCode(1), "");
    const std::vector<std::string> lines = ReadLines(trace);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "vibrate 50"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "lcd-sleep 45"), lines.end());
}

}  // namespace
