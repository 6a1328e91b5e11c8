#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "clock_widget.h"
#include "config_keys.h"
#include "drawing_layer.h"
#include "fake_clock.h"
#include "globals.h"
#include "info_panel.h"
#include "push_record.h"
#include "qt.h"
#include "test_files.h"
#include "unlock_slider.h"

// Every shown frame is counted; a test can have SDL_QUIT sent after a given
// number of frames, to end a loop whose time never moves. A loop that runs
// far longer than any test needs ends with status 9 instead of hanging.
// Once a test names a file, every push to the display goes into it as one
// line, with the time: "MS flip", or "MS update N" and the N rectangles
// (x y w h) of one SDL_UpdateRect or SDL_UpdateRects call.
namespace {

using test_files::ReadFile;
using test_files::ReadLines;
using test_files::WorkPath;
int quitAfterFlips = 0;
constexpr int kRunawayFlips = 200000;
std::string pushLog;

void CountFlip() {
    const int flips = push_record::Flips();
    if (flips > kRunawayFlips) _exit(9);
    if (flips == quitAfterFlips) {
        SDL_Event quit = fake_clock::quit();
        SDL_PushEvent(&quit);
    }
}

std::string Describe(const push_record::Push& push) {
    if (push.kind == push_record::Kind::Flip) return "flip";
    std::string text = "update " + std::to_string(push.areas.size());
    for (const push_record::Area& area : push.areas) {
        const SDL_Rect rect = DrawingLayer::MakeRect(area.x, area.y, area.w, area.h);
        for (int value : {int{rect.x}, int{rect.y}, int{rect.w}, int{rect.h}})
            text += " " + std::to_string(value);
    }
    return text;
}

void LogPush(const push_record::Push& push) {
    if (pushLog.empty()) return;
    FILE* file = fopen(pushLog.c_str(), "a");
    fprintf(file, "%u %s\n", fake_clock::now(), Describe(push).c_str());
    fclose(file);
}

bool ObservePush(const push_record::Push& push) {
    if (push.kind == push_record::Kind::Flip) CountFlip();
    LogPush(push);
    return true;
}
}  // namespace

namespace {

std::vector<std::string> Backlight(int from, int to, int by) {
    std::vector<std::string> lines;
    for (int level = from; by > 0 ? level <= to : level >= to; level += by)
        lines.push_back("backlight " + std::to_string(level));
    return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The program runs in a child process (it ends only through exit); what it
// did is read afterwards from the device trace, the configuration file and
// a file of notes the child writes.
class CoreAppDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        trace = WorkPath("app.trace");
        notes = WorkPath("app.notes");
        std::remove(trace.c_str());
        std::remove(notes.c_str());
        setenv("VORLA_DEVICE_TRACE", trace.c_str(), 1);
        setenv("VORLA_USB_STATUS", WorkPath("no-usb-status").c_str(), 1);
        notesPath = notes;
        std::remove(config.filePath().c_str());
        config.reload();
        fake_clock::reset();
        push_record::Observe(ObservePush);
    }
    void TearDown() override {
        unsetenv("VORLA_DEVICE_TRACE");
        unsetenv("VORLA_USB_STATUS");
        std::remove(config.filePath().c_str());
        config.reload();
    }

    // Appends one line to the notes (from the child).
    static void Note(const char* format, ...) {
        FILE* file = fopen(notesPath.c_str(), "a");
        va_list args;
        va_start(args, format);
        vfprintf(file, format, args);
        va_end(args);
        fputc('\n', file);
        fclose(file);
    }

    std::string trace;
    std::string notes;
    static std::string notesPath;
};
std::string CoreAppDeathTest::notesPath;

TEST_F(CoreAppDeathTest, DarkAfterLightTimeWakeOnKeyAndOrderlyQuit) {
    Write(keys::ClockX, 33);
    Write(keys::ClockY, 140);
    EXPECT_EXIT(
        {
            fake_clock::schedule(7000, fake_clock::keyDown(13));
            fake_clock::scheduleAction(8000, [] { Note("lit %d", app.lit); });
            fake_clock::schedule(9000, fake_clock::quit());
            app.run(nullptr);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(
        ReadLines(trace),
        Join({Backlight(100, 0, -10),
              {"screen off", "keylight off"},  // fade out
              {"lcd-sleep 0", "backlight 0", "screen off"},
              {"keylight on", "screen on"},
              Backlight(0, 100, 10),  // fade in
              {"lcd-sleep 30", "backlight 100"},
              {"vibrate 50", "screen on", "lcd-sleep 30", "backlight 100", "backlight 100"}}));
    EXPECT_EQ(ReadLines(notes), std::vector<std::string>{"lit 1"});
    config.reload();
    EXPECT_EQ(Read(keys::ClockX), 33);
    EXPECT_EQ(Read(keys::ClockY), 140);
}

TEST_F(CoreAppDeathTest, ExactlyTheLightTimeIsNotEnoughToGoDark) {
    // One frame per millisecond and no fade: the state is seen between passes.
    Write(keys::ScreenMaxFPS, 1000);
    Write(keys::EnableFade, false);
    EXPECT_EXIT(
        {
            for (Uint32 at : {4999u, 5001u, 5002u, 5003u})
                fake_clock::scheduleAction(at, [at] { Note("%u lit %d", at, app.lit); });
            fake_clock::schedule(6000, fake_clock::quit());
            app.run(nullptr);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadLines(notes),
              (std::vector<std::string>{"4999 lit 1", "5001 lit 1", "5002 lit 0", "5003 lit 0"}));
    EXPECT_EQ(ReadLines(trace),
              (std::vector<std::string>{"backlight 0", "screen off", "keylight off", "lcd-sleep 0",
                                        "backlight 0", "screen off", "vibrate 50", "screen on",
                                        "lcd-sleep 30", "backlight 0", "backlight 100"}));
}

TEST_F(CoreAppDeathTest, RefreshComesOnlyAfterMoreThanTwoSeconds) {
    // One frame per millisecond; the USB status turns to storage after the
    // start, and the info panel shows it from the first refresh on.
    Write(keys::ScreenMaxFPS, 1000);
    static std::string status;
    status = WorkPath("usb-status");
    std::remove(status.c_str());
    setenv("VORLA_USB_STATUS", status.c_str(), 1);
    EXPECT_EXIT(
        {
            fake_clock::scheduleAction(
                1000, [] { std::ofstream(status) << "MotMas\nIP=0.0.0.0\nCABLE=1\nCHARGING=0\n"; });
            for (Uint32 at : {1999u, 2001u, 2002u})
                fake_clock::scheduleAction(at, [at] { Note("%u %s", at, infoPanel.modeName); });
            fake_clock::schedule(2100, fake_clock::quit());
            app.run(nullptr);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadLines(notes),
              (std::vector<std::string>{"1999 None", "2001 None", "2002 Storage"}));
}

// Left alone, a lit screen is copied to the display only when a refresh
// changes it, and then in one update of what changed; a touch still shows at
// once (within a frame's budget, which a pass of the old loop took).
TEST_F(CoreAppDeathTest, ALitUntouchedScreenPushesOnlyWhatARefreshChanges) {
    Write(keys::InfoStartupVisible, true);
    Write(keys::LightTime, 10);
    static std::string status;
    status = WorkPath("usb-status");
    std::remove(status.c_str());
    setenv("VORLA_USB_STATUS", status.c_str(), 1);
    const std::string pushes = WorkPath("app.pushes");
    std::remove(pushes.c_str());
    EXPECT_EXIT(
        {
            // The wall clock shows hh:mm:57 at the start: the minute turns
            // 3 s in, between the first refresh (2001 ms) and the second
            // (4002 ms); the USB status changes between them too.
            host::setTimeSource([] { return time_t{1715938857} + fake_clock::now() / 1000; });
            fake_clock::scheduleAction(1, [pushes] { pushLog = pushes; });
            fake_clock::scheduleAction(
                2500, [] { std::ofstream(status) << "MotMas\nIP=0.0.0.0\nCABLE=1\nCHARGING=0\n"; });
            fake_clock::scheduleAction(4500, [] {
                Note("4002 update 2 %d %d %d %d %d %d %d %d", clockWidget.x, clockWidget.y,
                     clockWidget.Width(), clockWidget.Height(), infoPanel.x, infoPanel.y,
                     infoPanel.Width(), infoPanel.Height());
                SDL_Event press = fake_clock::touchDown(infoPanel.x + infoPanel.buttonX + 1,
                                                        infoPanel.y + infoPanel.buttonY + 1);
                SDL_PushEvent(&press);
            });
            fake_clock::schedule(5000, fake_clock::quit());
            app.run(nullptr);
        },
        testing::ExitedWithCode(1), "");
    const std::vector<std::string> expected = ReadLines(notes);
    const std::vector<std::string> pushed = ReadLines(pushes);
    ASSERT_EQ(expected.size(), 1u);
    // One update on either library: one that shows pushes late shows the
    // refresh at a pump of its queue, with no frame of its own.
    const std::vector<std::string> refresh = {expected[0]};
    ASSERT_EQ(pushed.size(), refresh.size() + 1) << ReadFile(pushes).value_or("");
    EXPECT_EQ(std::vector<std::string>(pushed.begin(), pushed.end() - 1), refresh);
    // The pressed settings button, shown with a frame.
    const int pressShownMs = std::stoi(pushed.back());
    EXPECT_EQ(pushed.back(), std::to_string(pressShownMs) + " flip");
    EXPECT_GE(pressShownMs, 4500);
    EXPECT_LE(pressShownMs, 4500 + 1000 / 55);
}

// The arrow glides back one pixel per pass from its right end, on the shown
// slider: something moves in every pass for a good while. An event (of a
// type nobody handles) wakes the still loop, as the release that sets an
// arrow returning would.
void ReturnArrowFromFarRight() {
    Write(keys::ArrowRetSpeed, 1);
    unlockSlider.ShowHide(-1);
    unlockSlider.arrowX = Read(keys::ArrowXMax) - DrawingLayer::Width(unlockSlider.arrow);
    unlockSlider.arrowReturning = true;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

// While something moves each pass shows a frame and waits out its budget;
// a still screen shows none at all.
TEST_F(CoreAppDeathTest, FrameCapWaitsOutEachFramesBudget) {
    struct Case {
        int maxFps;
        bool moving;
        int framesIn180Ms;
    } cases[] = {{55, true, 10}, {100, true, 18}, {0, true, 10}, {-20, true, 10}, {55, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxFps << (c.moving ? " moving" : " still"));
        std::remove(notes.c_str());
        Write(keys::ScreenMaxFPS, c.maxFps);
        EXPECT_EXIT(
            {
                if (c.moving) fake_clock::scheduleAction(900, ReturnArrowFromFarRight);
                fake_clock::scheduleAction(1000, [] { Note("%d", push_record::Flips()); });
                fake_clock::scheduleAction(1180, [] { Note("%d", push_record::Flips()); });
                fake_clock::schedule(1500, fake_clock::quit());
                app.run(nullptr);
            },
            testing::ExitedWithCode(1), "");
        std::vector<std::string> counts = ReadLines(notes);
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(std::stoi(counts[1]) - std::stoi(counts[0]), c.framesIn180Ms);
    }
}

TEST_F(CoreAppDeathTest, WithoutFrameCapNoMovingPassWaits) {
    Write(keys::LimitFPS, false);
    EXPECT_EXIT(
        {
            quitAfterFlips = 100;
            fake_clock::scheduleAction(500, ReturnArrowFromFarRight);
            fake_clock::scheduleAction(501, [] { Note("time moved, running %d", app.running); });
            app.run(nullptr);
        },
        testing::ExitedWithCode(1), "");
    // Once the arrow moved the time moved only for the vibration of the way
    // out: a hundred frames in no time.
    EXPECT_EQ(ReadLines(notes), std::vector<std::string>{"time moved, running 0"});
    EXPECT_EQ(ReadLines(trace).front(), "vibrate 50");
}

TEST_F(CoreAppDeathTest, QuitSavesTheClockPositionAndRestoresTheDisplay) {
    EXPECT_EXIT(
        {
            app.clockPlaced = true;
            clockWidget.x = 17;
            clockWidget.y = 203;
            app.quit();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadLines(trace), (std::vector<std::string>{"vibrate 50", "screen on", "lcd-sleep 30",
                                                          "backlight 100", "backlight 100"}));
    config.reload();
    EXPECT_EQ(Read(keys::ClockX), 17);
    EXPECT_EQ(Read(keys::ClockY), 203);
}

TEST_F(CoreAppDeathTest, FailedStartUpIsCriticalAndKeepsTheSavedClock) {
    Write(keys::ClockX, 12);
    Write(keys::ClockY, 150);
    std::string out = WorkPath("startup.out");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "nonexistent", 1);
            if (!freopen(out.c_str(), "w", stdout)) abort();
            app.run(nullptr);
        },
        testing::ExitedWithCode(2), "vorla: not started: Failed initializing SDL Video. \\(SDL: ");
    EXPECT_EQ(ReadFile(out),
              "\n CRITICAL ERROR: \n >> Failed initializing SDL Video.\n >> EXITING\n\n");
    EXPECT_EQ(ReadLines(trace), (std::vector<std::string>{"vibrate 50", "screen on", "lcd-sleep 30",
                                                          "backlight 100", "backlight 100"}));
    config.reload();
    EXPECT_EQ(Read(keys::ClockX), 12);
    EXPECT_EQ(Read(keys::ClockY), 150);
}

}  // namespace

// Before SDL_Init the program asks SDL 2 (under SDL 1.2 on SDL 2) for its
// software renderer, but for OpenGL ES where the KMS/DRM driver may be the
// one (it shows nothing otherwise), and never over the user's own choice.
TEST(Sdl2RendererTest, SoftwareWhereTheDriverHasAFramebufferOpenGlEsOnKmsDrm) {
    const char* const names[] = {"SDL_VIDEODRIVER",
                                 "DISPLAY",
                                 "WAYLAND_DISPLAY",
                                 "SDL_RENDER_DRIVER",
                                 "SDL_FRAMEBUFFER_ACCELERATION",
                                 "SDL12COMPAT_OPENGL_SCALING"};
    struct Case {
        const char* driver;
        const char* display;
        const char* wayland;
        const char* userRenderer;
        const char* renderer;  // SDL_RENDER_DRIVER afterwards (null: unset)
        const char* acceleration;
    };
    const Case cases[] = {
        {nullptr, ":1", nullptr, nullptr, "software", "0"},
        {nullptr, nullptr, "wayland-0", nullptr, "software", "0"},
        {"x11", nullptr, nullptr, nullptr, "software", "0"},
        {"dummy", nullptr, nullptr, nullptr, "software", "0"},
        {nullptr, ":1", nullptr, "opengl", "opengl", "0"},
        {"kmsdrm", ":1", nullptr, nullptr, "opengles2", nullptr},
        {"KMSDRM", nullptr, nullptr, nullptr, "opengles2", nullptr},
        {nullptr, nullptr, nullptr, nullptr, "opengles2", nullptr},
        {"", nullptr, nullptr, nullptr, "opengles2", nullptr},
        {"kmsdrm", nullptr, nullptr, "software", "software", nullptr},
    };
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names) {
        if (const char* value = getenv(name)) saved.emplace_back(name, value);
    }
    const auto setOrClear = [](const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    const auto valueOf = [](const char* name) {
        const char* value = getenv(name);
        return std::string(value ? value : "(unset)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << (c.driver ? c.driver : "(unset)")
                                        << " display " << (c.display ? c.display : "(unset)"));
        for (const char* name : names)
            unsetenv(name);
        setOrClear("SDL_VIDEODRIVER", c.driver);
        setOrClear("DISPLAY", c.display);
        setOrClear("WAYLAND_DISPLAY", c.wayland);
        setOrClear("SDL_RENDER_DRIVER", c.userRenderer);
        ChooseSdl2Renderer();
        EXPECT_EQ(valueOf("SDL_RENDER_DRIVER"), c.renderer ? c.renderer : "(unset)");
        EXPECT_EQ(valueOf("SDL_FRAMEBUFFER_ACCELERATION"),
                  c.acceleration ? c.acceleration : "(unset)");
        EXPECT_EQ(valueOf("SDL12COMPAT_OPENGL_SCALING"),
                  c.acceleration ? c.acceleration : "(unset)");
    }
    for (const char* name : names)
        unsetenv(name);
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
}
