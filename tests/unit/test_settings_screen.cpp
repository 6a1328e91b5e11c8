// The settings page as the lock screen opens it: composing, the frame loop
// with its cap, the close button, SDL_QUIT and focus loss, saving on close,
// hiding the info panel, and a page without its theme or font.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app.h"
#include "device.h"
#include "info_panel.h"
#include "page_light.h"
#include "push_record.h"
#include "real_function.h"
#include "settings_screen.h"
#include "test_files.h"
#include "test_settings_support.h"
#include "wait_event.h"

using namespace settings_test;
using namespace fake_clock;

// Counts the replacements of files: every save of the configuration renames
// a finished temporary file over it, so one rename is one replacement.
int fileReplacements = 0;
extern "C" int rename(const char* from, const char* to) noexcept {
    static auto real = RealFunction<int (*)(const char*, const char*)>("rename");
    ++fileReplacements;
    return real ? real(from, to) : -1;
}

namespace {

// Where the shipped theme puts the close button: its image's size, centred
// at the button row.
struct ButtonPlace {
    int x, y, w, h;
    int centreX() const { return x + w / 2; }
    int centreY() const { return y + h / 2; }
};

ButtonPlace shippedButton() {
    SDL_Surface* image = LoadThemeImage("settings/but.png");
    ButtonPlace place{(kScreenWidth - DrawingLayer::Width(image)) / 2, theme::kSettingsButtonY,
                      DrawingLayer::Width(image), DrawingLayer::Height(image)};
    ScreenSurface.FreeSurface(image);
    return place;
}

class ScreenPageTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clearConfiguration();
        wallpaper = ScreenSurface.CreateSurface(kScreenWidth, kScreenHeight, 255);
        SDL_FillRect(wallpaper, nullptr, SDL_MapRGB(wallpaper->format, 20, 80, 40));
        app.wallpaper = wallpaper;  // the lock screen drawn again on closing
        app.running = true;
        button = shippedButton();
        ASSERT_GT(button.w, 0) << "the theme's close button is missing";
    }
    void TearDown() override {
        app.wallpaper = nullptr;
        ScreenSurface.FreeSurface(wallpaper);
        clearConfiguration();
        ScreenTest::TearDown();
    }
    // A finger's tap: the page takes a touch that lifts much sooner for a
    // contact bouncing in a pocket.
    void tap(Uint32 at, int x, int y) {
        schedule(at, touchDown(x, y));
        schedule(at + 80, touchUp(x, y));
    }
    // A quit long after the visit should have ended: if it is the quit that
    // closes the page, the application's running flag shows it.
    void guardWithQuit() { schedule(60000, quit()); }

    SDL_Surface* wallpaper = nullptr;
    ButtonPlace button{};
};

bool allTenKeysWritten() {
    return settings_test::FirstPageKeyMissing().empty();
}

TEST_F(ScreenPageTest, ClosingAtOnceWritesAllTenSettings) {
    tap(100, button.centreX(), button.centreY());
    guardWithQuit();
    {
        SettingsScreen screen(wallpaper);
        EXPECT_FALSE(screen.running);
        EXPECT_TRUE(app.running) << "the page was not closed by its button";
        EXPECT_EQ(host::simulatedDevice().lastVibrationMs, 50);
        ASSERT_FALSE(allTenKeysWritten()) << "written before the page was closed";
    }
    EXPECT_TRUE(allTenKeysWritten());
    EXPECT_EQ(Read(keys::LightUpKey), 13);
    EXPECT_TRUE(Read(keys::EnableFade));
}

TEST_F(ScreenPageTest, ClosingThePageReplacesTheFileOnceWithAllTenKeys) {
    // A visit that changes a row and closes: the page's own code saves.
    SDL_Surface* divider = LoadThemeImage("settings/delim1.png");
    tap(100, 120, DrawingLayer::Height(divider) + 25 + 5 + 3);  // the first row flips
    ScreenSurface.FreeSurface(divider);
    tap(300, button.centreX(), button.centreY());
    guardWithQuit();
    fileReplacements = 0;
    {
        SettingsScreen screen(wallpaper);
        EXPECT_EQ(fileReplacements, 0) << "saved before the page was closed";
    }
    EXPECT_EQ(fileReplacements, 1);
    EXPECT_TRUE(allTenKeysWritten());
    EXPECT_TRUE(Read(keys::InfoStartupVisible));
}

TEST_F(ScreenPageTest, ThePageShowsTheDisplayAtItsNormalSettings) {
    ezx.brightness = 60;
    ezx.normalLcdSleepTime = 45;
    ezx.setScreen(false);
    schedule(100, quit());
    SettingsScreen screen(wallpaper);
    EXPECT_TRUE(host::simulatedDevice().screenOn);
    EXPECT_EQ(host::simulatedDevice().brightness, 60);
    EXPECT_EQ(host::simulatedDevice().lcdSleepSeconds, 45);
}

TEST_F(ScreenPageTest, AfterOpeningTheScreenShowsTheComposedPage) {
    schedule(100, quit());
    SettingsScreen screen(wallpaper);
    // The list's and the button's areas aside, the screen shows the page.
    SDL_Surface* shown = ScreenSurface.screen;
    ASSERT_NE(screen.page, nullptr);
    const int bpp = shown->format->BytesPerPixel;
    for (int y : {0, 8, 15, 29, 30, 31, 275, 300, 319}) {
        if (y >= screen.list.y && y <= screen.list.y + screen.list.height) continue;
        for (int x : {0, 5, 120, 239}) {
            if (button.x <= x && x < button.x + button.w && y >= button.y &&
                y < button.y + button.h) {
                continue;
            }
            const Uint32 onScreen = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(shown->pixels) +
                                                               y * shown->pitch + x * bpp);
            const Uint32 onPage = *reinterpret_cast<Uint32*>(
                static_cast<Uint8*>(screen.page->pixels) + y * screen.page->pitch + x * bpp);
            // Only the colour counts: SDL 1.2 on SDL 2 fills the screen's
            // unused byte where it blends.
            const Uint32 colour =
                shown->format->Rmask | shown->format->Gmask | shown->format->Bmask;
            EXPECT_EQ(onScreen & colour, onPage & colour) << x << "," << y;
        }
    }
    // The list sits under the upper divider and ends at the list's bottom row.
    SDL_Surface* divider = LoadThemeImage("settings/delim1.png");
    EXPECT_EQ(screen.list.y, DrawingLayer::Height(divider) + theme::kSettingsListTopOffset);
    EXPECT_EQ(screen.list.y + screen.list.height, theme::kSettingsListBottom);
    ScreenSurface.FreeSurface(divider);
    EXPECT_GT(screen.list.contentHeight, 0);
}

TEST_F(ScreenPageTest, AButtonPressClosesThePageWhereverTheFingerIsLifted) {
    const int releases[][2] = {{120, 150}, {0, 0}, {239, 319}, {button.centreX(), 290}};
    for (const auto& release : releases) {
        SCOPED_TRACE(::testing::Message() << release[0] << "," << release[1]);
        app.running = true;
        fake_clock::reset();
        schedule(100, touchDown(button.centreX(), button.centreY()));
        for (int i = 1; i <= 5; ++i)
            schedule(100 + 10 * i, motion(120, 200, 0, -3));
        schedule(200, touchUp(release[0], release[1]));
        guardWithQuit();
        SettingsScreen screen(wallpaper);
        EXPECT_TRUE(app.running) << "closed by the quit instead";
        EXPECT_FALSE(screen.list.tracking);
    }
}

struct PressCase {
    int x, y;
    bool toList;
    bool pressesButton;
};

TEST_F(ScreenPageTest, WhereTheButtonOverlapsTheListTheListTakesThePress) {
    // The list ends at y 279 and the button begins at 278: a press on those
    // two rows goes to the list, however the button is drawn.
    const PressCase cases[] = {
        {button.centreX(), button.y - 1, true, false},
        {button.centreX(), button.y, true, false},
        {120, 278, true, false},
        {button.centreX(), theme::kSettingsListBottom, true, false},
        {button.x - 1, theme::kSettingsListBottom, true, false},
        {button.centreX(), theme::kSettingsListBottom + 1, false, true},
        {button.x, button.y + button.h, false, true},
        {button.x + button.w, 300, false, true},
        {button.x - 1, 300, false, false},
        {button.x + button.w + 1, 300, false, false},
        {button.centreX(), button.y + button.h + 1, false, false},
        {4, 100, false, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        fake_clock::reset();
        schedule(100, touchDown(c.x, c.y));
        schedule(200, quit());
        SettingsScreen screen(wallpaper);
        EXPECT_EQ(screen.list.tracking, c.toList);
        EXPECT_EQ(screen.buttonPressed, c.pressesButton);
        EXPECT_FALSE(app.running);
    }
}

TEST_F(ScreenPageTest, QuitClosesThePageAndEndsTheMainLoop) {
    schedule(100, quit());
    {
        SettingsScreen screen(wallpaper);
        EXPECT_FALSE(screen.running);
        EXPECT_FALSE(app.running);
    }
    EXPECT_TRUE(allTenKeysWritten());
}

TEST_F(ScreenPageTest, ClosingPutsTheLockScreenBackWhateverTheSlideSpeed) {
    for (const char* speed : {"25", "1", "7", "1000", "0", "-3"}) {
        SCOPED_TRACE(speed);
        clearConfiguration();
        config.writeEntry("SETTINGS", "SlideSpeed", QString(speed));
        fake_clock::reset();
        // A wallpaper of bands, so that a shifted or partly drawn lock
        // screen differs from the one shown before the visit.
        for (int y = 0; y < kScreenHeight; y += 8) {
            SDL_Rect band = DrawingLayer::MakeRect(0, y, kScreenWidth, 4);
            SDL_FillRect(wallpaper, &band, SDL_MapRGB(wallpaper->format, y % 256, 100, 200));
        }
        app.drawLockScreen(ScreenSurface.screen);
        SDL_Surface* lockScreen = ScreenSurface.DuplicateSurface(ScreenSurface.screen);
        tap(100, button.centreX(), button.centreY());
        guardWithQuit();
        {
            SettingsScreen screen(wallpaper);
            EXPECT_FALSE(SameImage(lockScreen, ScreenSurface.screen)) << "the page never showed";
        }
        EXPECT_TRUE(SameImage(lockScreen, ScreenSurface.screen));
        ScreenSurface.FreeSurface(lockScreen);
    }
}

struct FrameCapCase {
    const char* limit;   // FPS / LimitFPS as written in the file, null: absent
    const char* maxFps;  // FPS / ScreenMaxFPS, null: absent
    Uint64 waitedMs;     // the one pass before the quit
};

TEST_F(ScreenPageTest, EachPassIsCappedAtTheConfiguredFrameRate) {
    const FrameCapCase cases[] = {
        {nullptr, nullptr, 1000 / 55}, {"true", "10", 100},       {"true", "1000", 1},
        {"true", "0", 1000 / 55},      {"true", "-4", 1000 / 55}, {"false", "10", 0},
    };
    for (const FrameCapCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.limit ? c.limit : "-") << " " << (c.maxFps ? c.maxFps : "-"));
        clearConfiguration();
        if (c.limit) config.writeEntry("FPS", "LimitFPS", QString(c.limit));
        if (c.maxFps) config.writeEntry("FPS", "ScreenMaxFPS", QString(c.maxFps));
        SDL_Event ending = quit();
        SDL_PushEvent(&ending);  // handled in the first pass
        const Uint64 before = waitedMs();
        SettingsScreen screen(wallpaper);
        EXPECT_EQ(waitedMs() - before, c.waitedMs);
    }
}

// Frames (flips and updates of the screen) and frame-cap waits seen by the
// time of each note.
struct PageNote {
    int frames;
    Uint64 waitedMs;
};

// A page left alone shows no frames and sleeps until the next event (or its
// light time, so here, without the platform's input descriptors, in SDL's
// steps of 10 ms) instead of waiting out frame after frame; a released drag
// glides on frame by frame until the list comes to rest, then the page is
// still again. (A glide's frame may be an update of the list's rows alone.)
TEST_F(ScreenPageTest, AStillPageShowsNoFramesAndSleepsUntilTouched) {
    int frames = 0;
    push_record::Observe([&frames](const push_record::Push&) {
        ++frames;
        return true;
    });
    std::vector<PageNote> notes;
    const auto note = [&] { notes.push_back(PageNote{frames, waitedMs()}); };
    for (Uint32 at : {1000u, 3000u, 6000u, 8000u})
        scheduleAction(at, note);
    const int listX = theme::kSettingsListX + 20;
    schedule(3000, touchDown(listX, 200));
    for (Uint32 step = 1; step <= 5; ++step)
        schedule(3000 + 20 * step, motion(listX, 200 - 20 * static_cast<int>(step), 0, -20));
    schedule(3120, touchUp(listX, 100));
    tap(8000, button.centreX(), button.centreY());
    guardWithQuit();
    SettingsScreen screen(wallpaper);
    push_record::Observe(nullptr);
    EXPECT_TRUE(app.running) << "closed by the quit instead";
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[1].frames, notes[0].frames);
    EXPECT_EQ(notes[1].waitedMs - notes[0].waitedMs, 2000u) << "it did more than wait";
    EXPECT_GT(notes[2].frames, notes[1].frames + 3) << "the glide showed no frames";
    EXPECT_EQ(notes[3].frames, notes[2].frames);
    EXPECT_EQ(notes[3].waitedMs - notes[2].waitedMs, 2000u) << "it did more than wait";
}

// After the light time (5 s) without a touch it accepts, the page closes with
// its save and tells the main loop to go dark. A touch counts when the page
// takes its press (the list, the close button) and it lasts as long as a
// finger's tap at least; a shorter one taps no row. (The page handles its
// events once a frame, so the touches here keep clear of the limit, which the
// next test measures exactly.)
TEST_F(ScreenPageTest, LeftAloneForTheLightTimeThePageClosesAndSaves) {
    struct Case {
        const char* what;
        int x, y;
        int heldMs;
        int dy;  // each of five motions while held
        bool accepted;
    };
    const int listX = theme::kSettingsListX + 20;
    const int firstRowY = 60;
    const Case cases[] = {
        {"nothing", -1, -1, 0, 0, false},
        {"a finger's tap on a row", listX, firstRowY, 60, 0, true},
        {"a longer tap", listX, firstRowY, 300, 0, true},
        {"chatter on a row", listX, firstRowY, 10, 0, false},
        {"a press on the title", 120, 10, 300, 0, false},
        {"a drag of the list", listX, 200, 120, -20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_clock::reset();
        clearConfiguration();
        app.running = true;
        app.pageLeftAlone = false;
        constexpr Uint32 kTouchMs = 3000;
        if (c.x >= 0) {
            schedule(kTouchMs, touchDown(c.x, c.y));
            for (int i = 1; c.dy != 0 && i <= 5; ++i)
                schedule(kTouchMs + 15 * i, motion(c.x, c.y + c.dy * i, 0, c.dy));
            schedule(kTouchMs + c.heldMs, touchUp(c.x, c.y));
        }
        guardWithQuit();
        Uint32 closedMs = 0;
        bool tapped = false;
        {
            SettingsScreen screen(wallpaper);
            closedMs = now();
            tapped = screen.list.items[0].yesNo;
        }
        EXPECT_TRUE(app.running) << "closed by the quit instead";
        EXPECT_TRUE(app.pageLeftAlone);
        const Uint32 lastAcceptedMs = c.accepted ? kTouchMs + c.heldMs : 0;
        EXPECT_GT(closedMs, lastAcceptedMs + 5000);
        EXPECT_LT(closedMs, lastAcceptedMs + 5100);
        EXPECT_EQ(FirstPageKeyMissing(), "");
        EXPECT_EQ(tapped, c.accepted && c.dy == 0);
        EXPECT_EQ(Read(keys::InfoStartupVisible), tapped);
    }
    app.pageLeftAlone = false;
}

// The rule itself, on the clock: the time runs only while a page is open, a
// touch counts at its release when taken and held kShortestFingerTouchMs at
// least, and the light time must be exceeded, not only reached. A release
// that came while its press was being handled (during a key's pulse, say)
// has no known time here: it proves no finger.
using PageLightTest = ScreenTest;

TEST_F(PageLightTest, ATakenFingersTouchRestartsTheLightTimeAtItsRelease) {
    struct Case {
        const char* what;
        bool taken;
        Uint32 heldMs;
        bool releasedWhileHandled;
        bool fingers;
        bool counts;
    };
    const Case cases[] = {
        {"a taken finger's touch", true, kShortestFingerTouchMs, false, true, true},
        {"a longer one", true, 2000, false, true, true},
        {"too short", true, kShortestFingerTouchMs - 1, false, false, false},
        {"not taken", false, 300, false, true, false},
        {"released while the press was handled", true, 300, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_clock::reset(1000);
        SDL_Event drop;
        while (SDL_PollEvent(&drop)) {
        }
        PageLight light;
        EXPECT_FALSE(light.ranOut());
        EXPECT_EQ(light.waitLimitMs(), kWaitForever) << "no page open";
        light.open();
        EXPECT_EQ(light.waitLimitMs(), 5001);
        fake_clock::advance(3000);
        light.press(touchDown(10, 10));
        if (c.taken) light.take();
        SDL_Event release = touchUp(10, 10);
        if (c.releasedWhileHandled) SDL_PushEvent(&release);
        light.pressHandled();
        fake_clock::advance(c.heldMs);
        while (SDL_PollEvent(&drop)) {
        }
        EXPECT_EQ(light.release(release), c.fingers);
        const Uint32 sinceOpenMs = 3000 + c.heldMs;
        const Uint32 lastMs = c.counts ? sinceOpenMs : 0;
        fake_clock::advance(lastMs + 5000 - sinceOpenMs);
        EXPECT_FALSE(light.ranOut());
        EXPECT_EQ(light.waitLimitMs(), 1);
        fake_clock::advance(1);
        EXPECT_TRUE(light.ranOut());
        EXPECT_EQ(light.waitLimitMs(), 0);
        light.close();
        EXPECT_FALSE(light.ranOut());
    }
    fake_clock::reset();
}

TEST_F(ScreenPageTest, TheInfoPanelIsHiddenUnlessItWasToShowBeforeTheVisit) {
    infoPanel.Create(wallpaper);
    const int hiddenY = Read(keys::InfoMinVisible) - infoPanel.Height();
    ASSERT_LT(hiddenY, 0);
    // The first row, "Show top panel at startup", is switched on in both visits.
    for (bool visibleBefore : {false, true}) {
        SCOPED_TRACE(visibleBefore);
        clearConfiguration();
        Write(keys::InfoStartupVisible, visibleBefore);
        infoPanel.ShowHide(1);
        ASSERT_EQ(infoPanel.y, 0);
        fake_clock::reset();
        SDL_Surface* divider = LoadThemeImage("settings/delim1.png");
        const int firstRowY = DrawingLayer::Height(divider) + theme::kSettingsListTopOffset +
                              theme::kSettingsListInset + 3;
        ScreenSurface.FreeSurface(divider);
        tap(100, 120, firstRowY);
        tap(300, button.centreX(), button.centreY());
        guardWithQuit();
        { SettingsScreen screen(wallpaper); }
        EXPECT_EQ(infoPanel.y, visibleBefore ? 0 : hiddenY);
        EXPECT_EQ(Read(keys::InfoStartupVisible), !visibleBefore);
    }
    infoPanel.ShowHide(-1);
    infoPanel.wallpaper = nullptr;  // this test's wallpaper goes with it
}

using ScreenPageDeathTest = ScreenPageTest;

TEST_F(ScreenPageDeathTest, LosingTheFocusEndsTheProgramWithoutSavingTheVisit) {
    EXPECT_EXIT(
        {
            SDL_Surface* divider = LoadThemeImage("settings/delim1.png");
            tap(100, 120,
                DrawingLayer::Height(divider) + theme::kSettingsListTopOffset +
                    theme::kSettingsListInset + 3);
            ScreenSurface.FreeSurface(divider);
            schedule(300, active(0, SDL_APPINPUTFOCUS));
            guardWithQuit();
            SettingsScreen screen(wallpaper);
        },
        ::testing::ExitedWithCode(1), "");
    config.reload();
    EXPECT_EQ(config.readEntry("WDG_INFO", "StartupVisible", QString("absent")), QString("absent"));
}

// A page whose theme directory and font are missing.
class BareScreenPageTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clearConfiguration();
        config.writeEntry("FONT", "Path", QString("/nonexistent/font.ttf"));
        inBare.emplace(bare.path());
        app.running = true;
    }
    void TearDown() override {
        inBare.reset();
        clearConfiguration();
        ScreenTest::TearDown();
    }
    test_files::TempDir bare;
    std::optional<test_files::ScopedWorkingDirectory> inBare;
};

TEST_F(BareScreenPageTest, WithoutImagesOrFontThePageStillOpensAndClosesUnderTheList) {
    // Without the button image the whole strip under the list closes the page.
    schedule(100, touchDown(120, 150));  // into the list: a tap on nothing
    for (int i = 1; i <= 6; ++i)
        schedule(100 + 10 * i, motion(120, 150, 0, -5));
    schedule(200, touchUp(120, 150));
    schedule(400, touchDown(3, 300));
    schedule(440, touchUp(3, 300));
    schedule(60000, quit());
    {
        SettingsScreen screen(nullptr);
        EXPECT_TRUE(app.running) << "the page could not be closed";
        EXPECT_EQ(screen.list.font, nullptr);
        EXPECT_EQ(screen.list.y + screen.list.height, theme::kSettingsListBottom);
        EXPECT_EQ(screen.list.contentHeight, 9 * 6);
        EXPECT_EQ(screen.list.scrollPos, 0);
    }
    EXPECT_TRUE(allTenKeysWritten());
}

}  // namespace
