/*
 * Drives the global device object and compares what it asks of the hardware with the lines that
 * the simulated device appends to a trace file. The fade tests set the levels straight on the
 * object, call a fade and check three results: the order of the trace lines, the time counted by
 * the fake clock and the state left in the object. Settings reach the code through the stored
 * configuration, so the fixture starts without a configuration file and puts the global object
 * back afterwards. The wallpaper and USB tests instead write a small input file, name it in an
 * environment variable and check the caller's buffers, including the bytes just past their end.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config_keys.h"
#include "device.h"
#include "fake_clock.h"
#include "globals.h"
#include "host_device.h"
#include "test_files.h"

namespace {

using test_files::ReadLines;
using test_files::WorkPath;

// Turns levels into the text that the trace holds for them, in the same order: {0, 10} becomes
// "backlight 0", "backlight 10".
std::vector<std::string> Backlight(const std::vector<int>& levels) {
    std::vector<std::string> lines;
    lines.reserve(levels.size());
    for (int level : levels)
        lines.push_back("backlight " + std::to_string(level));
    return lines;
}

// The first list is taken by value, so appending to it leaves the caller's list alone. The order
// counts, because whole traces are compared: switches go before the levels when fading in and
// after them when fading out.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Records the hardware requests of each test in a fresh trace, starting from
// defaults in the configuration and a phone backlight of 100.
class CoreDeviceTest : public ::testing::Test {
protected:
    // Both files are removed before anything reads them, so neither trace lines nor settings of an
    // earlier test reach this one.
    void SetUp() override {
        trace = WorkPath("device.trace");
        std::remove(trace.c_str());
        setenv("VORLA_DEVICE_TRACE", trace.c_str(), 1);
        std::remove(config.filePath().c_str());
        // The file is gone by now, so this drops settings that an earlier test stored, such as a
        // FadeSteps of 7, and the expected ten steps hold again.
        config.reload();
        fake_clock::reset();
        host::resetSimulatedDevice();
        // Copied before the two levels below are changed, so that TearDown gives back the object
        // as it was and not the test's values.
        saved = ezx;
        ezx.normalBrightness = 100;
        ezx.brightness = 100;
    }
    // Undoes what SetUp and the test changed outside the fixture: the environment variable, the
    // stored settings and the global object.
    void TearDown() override {
        unsetenv("VORLA_DEVICE_TRACE");
        std::remove(config.filePath().c_str());
        config.reload();
        ezx = saved;
    }
    // Reads the file anew at each call and returns everything written since it was last removed.
    // Tests with several parts therefore remove the trace between them.
    std::vector<std::string> Trace() const { return ReadLines(trace); }

    std::string trace;
    EzxDevice saved;
};

// A new object is built here because the backlight variable and the stored sleep time have to be
// in place before the constructor runs. The variable is unset straight afterwards, so that objects
// built later do not read 70.
TEST_F(CoreDeviceTest, ConstructionReadsBacklightAndLcdSleepTime) {
    Write(keys::LCDOffSeconds, 45);
    setenv("VORLA_BACKLIGHT", "70", 1);
    EzxDevice fresh;
    unsetenv("VORLA_BACKLIGHT");
    EXPECT_EQ(fresh.brightness, 70);
    EXPECT_EQ(fresh.normalBrightness, 70);
    EXPECT_EQ(fresh.normalLcdSleepTime, 45);
    EXPECT_TRUE(fresh.screenOn);
    EXPECT_TRUE(fresh.keyLightOn);
    EXPECT_TRUE(Trace().empty());  // constructing touches no hardware
}

// The default is ten steps, so a normal level of 100 gives an increment of 10 and eleven levels,
// counting the starting 0. The lights are switched on before the first level is set.
TEST_F(CoreDeviceTest, FadeInStepsFromZeroToNormalEveryTwentyMilliseconds) {
    ezx.brightness = 0;
    ezx.fadeIn(200);
    EXPECT_EQ(Trace(), Join({"keylight on", "screen on"},
                            Backlight({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100})));
    // A pause lasts 200 / 10 = 20 ms and follows each of the eleven levels, the last one included,
    // which makes 220 ms and not 200.
    EXPECT_EQ(fake_clock::waitedMs(), 11u * 20u);
    EXPECT_EQ(ezx.brightness, 100);
    EXPECT_TRUE(ezx.screenOn);
    EXPECT_TRUE(ezx.keyLightOn);
}

// The mirror of the fade-in: the starting level is written again as the first line, and the screen
// and key light go off only once the backlight has reached 0.
TEST_F(CoreDeviceTest, FadeOutStepsDownToZeroThenSwitchesOff) {
    ezx.fadeOut(200);
    EXPECT_EQ(Trace(), Join(Backlight({100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}),
                            {"screen off", "keylight off"}));
    EXPECT_EQ(ezx.brightness, 0);
    EXPECT_FALSE(ezx.screenOn);
    EXPECT_FALSE(ezx.keyLightOn);
}

TEST_F(CoreDeviceTest, LevelsAreRoundedHalfAwayFromZero) {
    // 7 steps of 100: increments of 14.2857..., levels rounded to nearest.
    Write(keys::FadeSteps, 7);
    ezx.brightness = 0;
    ezx.fadeIn(70);
    EXPECT_EQ(Trace(),
              Join({"keylight on", "screen on"}, Backlight({0, 14, 29, 43, 57, 71, 86, 100})));
    // Seven steps show eight levels, each followed by 70 / 7 = 10 ms.
    EXPECT_EQ(fake_clock::waitedMs(), 8u * 10u);

    // 4 steps up to 10 (increment 2.5) from 1: 1, 3.5, 6, 8.5; halves go up;
    // the steps stop short of 10, which then ends the fade.
    std::remove(trace.c_str());
    Write(keys::FadeSteps, 4);
    ezx.normalBrightness = 10;
    ezx.brightness = 1;
    ezx.fadeIn(0);
    EXPECT_EQ(Trace(), Join({"keylight on", "screen on"}, Backlight({1, 4, 6, 9, 10})));
}

// Ten steps of a level of 5 would be increments of 0.5 and would show levels twice. The increment
// is held to at least 1, so six levels appear instead of eleven. The fade-out leaves the
// brightness at 0, which is where the fade-in then starts.
TEST_F(CoreDeviceTest, SmallNormalBrightnessStepsByOne) {
    ezx.normalBrightness = 5;
    ezx.brightness = 5;
    ezx.fadeOut(200);
    EXPECT_EQ(Trace(), Join(Backlight({5, 4, 3, 2, 1, 0}), {"screen off", "keylight off"}));
    std::remove(trace.c_str());
    ezx.fadeIn(200);
    EXPECT_EQ(Trace(), Join({"keylight on", "screen on"}, Backlight({0, 1, 2, 3, 4, 5})));
}

// Steps that the phone's level does not divide in single precision stop
// short of the end; the fade still ends there, without another pause.
TEST_F(CoreDeviceTest, FadesEndAtTheirEndLevelWhereTheStepsStopShort) {
    // For 99 the increment is 9.9: the sixth step is 59.4, shown as 59, and the ninth is 89.1,
    // shown as 89. Going down, nine steps leave 9.9, shown as 10. For 64 the increment is 6.4, so
    // the ninth step up is 57.6, shown as 58, and the ninth down is 6.4, shown as 6.
    const struct {
        int normal;
        std::vector<int> up;  // from 0; down is the same reversed, but for the ends
        int upShort;          // where the steps alone stop going up
        int downShort;        // and going down
    } cases[] = {
        {99, {0, 10, 20, 30, 40, 50, 59, 69, 79, 89}, 89, 10},
        {64, {0, 6, 13, 19, 26, 32, 38, 45, 51, 58}, 58, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normal);
        ezx.normalBrightness = c.normal;
        ezx.brightness = 0;
        std::remove(trace.c_str());
        fake_clock::reset();
        ezx.fadeIn(200);
        std::vector<int> up = c.up;
        // Checks the table against itself: the last level listed has to be the one where the steps
        // stop.
        ASSERT_EQ(up.back(), c.upShort);
        // The end level is reached by no step, yet it has to show up as one more line after them.
        up.push_back(c.normal);
        EXPECT_EQ(Trace(), Join({"keylight on", "screen on"}, Backlight(up)));
        EXPECT_EQ(ezx.brightness, c.normal);
        // Ten levels are stepped and paused after, 20 ms each. An even fade such as 0 to 100 steps
        // onto its end level and so waits an eleventh time.
        EXPECT_EQ(fake_clock::waitedMs(), 10u * 20u) << "no pause after the end level";

        std::remove(trace.c_str());
        // The fade-in above left the brightness at the normal level. That is needed here, since a
        // fade-out from another level jumps straight to 0.
        ezx.fadeOut(200);
        const std::vector<std::string> lines = Trace();
        // The check further down goes back four lines from the end, so a shorter trace has to
        // leave the test here.
        ASSERT_GE(lines.size(), 4u);
        // A jump would have written "backlight 0" first, so the normal level in front proves that
        // the fade stepped.
        EXPECT_EQ(lines.front(), "backlight " + std::to_string(c.normal)) << "it stepped";
        EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
                  (std::vector<std::string>{"backlight " + std::to_string(c.downShort),
                                            "backlight 0", "screen off", "keylight off"}));
        EXPECT_EQ(ezx.brightness, 0);
    }
}

// A jump sets the end level once and does not wait, but the lights are switched in the same order
// as in a stepped fade. Fading in jumps from the normal level or above it; fading out jumps from a
// level other than the normal one, such as 60 against 100.
TEST_F(CoreDeviceTest, FadesJumpWhenTheyCannotStep) {
    struct Case {
        const char* name;
        bool enableFade;
        int brightness;
        bool fadeIn;
        std::vector<std::string> expected;
    } cases[] = {
        {"fade-in disabled", false, 0, true, {"keylight on", "screen on", "backlight 100"}},
        {"fade-out disabled", false, 100, false, {"backlight 0", "screen off", "keylight off"}},
        {"fade-in already bright", true, 100, true, {"keylight on", "screen on", "backlight 100"}},
        {"fade-in above normal", true, 120, true, {"keylight on", "screen on", "backlight 100"}},
        {"fade-out not at normal", true, 60, false, {"backlight 0", "screen off", "keylight off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(trace.c_str());
        // Written for every case, because the setting stays stored and a disabled fade would
        // otherwise carry over to the next case.
        Write(keys::EnableFade, c.enableFade);
        // Setting the field writes no trace line. A call of setBrightness would add a backlight
        // line that the expected lists do not have.
        ezx.brightness = c.brightness;
        fake_clock::reset();
        if (c.fadeIn) {
            ezx.fadeIn(200);
        } else {
            ezx.fadeOut(200);
        }
        EXPECT_EQ(Trace(), c.expected);
        EXPECT_EQ(fake_clock::waitedMs(), 0u);
    }
}

TEST_F(CoreDeviceTest, UnusableFadeSettingsFallBackToTheDefaults) {
    // Zero or negative steps would divide by zero; a negative length would
    // ask for an endless pause. Both behave as the defaults / no pause.
    for (int steps : {0, -4}) {
        SCOPED_TRACE(steps);
        std::remove(trace.c_str());
        Write(keys::FadeSteps, steps);
        ezx.brightness = 100;
        fake_clock::reset();
        ezx.fadeOut(200);
        EXPECT_EQ(Trace(), Join(Backlight({100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}),
                                {"screen off", "keylight off"}));
        // Eleven pauses of 20 ms show that the default of ten steps was used for the time as well
        // as for the levels.
        EXPECT_EQ(fake_clock::waitedMs(), 11u * 20u);
    }
    std::remove(trace.c_str());
    fake_clock::reset();
    ezx.brightness = 0;
    // FadeSteps still holds -4 from the loop, so this fade has both settings unusable: it shows
    // the eleven default levels and does not wait at all.
    ezx.fadeIn(-500);
    EXPECT_EQ(Trace(), Join({"keylight on", "screen on"},
                            Backlight({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100})));
    EXPECT_EQ(fake_clock::waitedMs(), 0u);
}

// The limit applies to the sum of the pauses. With one step of 2000 ms the two pauses are cut to
// 1000 ms each, while ten steps over 200 ms stay at 11 x 20 = 220 ms. The 1999 ms cases need the
// fractions carried from pause to pause: cutting each pause to whole milliseconds would give 3 x
// 666 = 1998, and rounding each up would give 3 x 667 = 2001, past the limit.
TEST_F(CoreDeviceTest, AllThePausesOfAFadeTogetherAreHeldToTwoSeconds) {
    // A fade pauses after every level, one more than its steps: one step of
    // 2000 ms paused twice, 4 s without reading input.
    struct Case {
        int steps;
        int totalMs;
        std::vector<int> levelsUp;
        Uint64 waitedMs;  // each way
    } cases[] = {
        {1, 2000, {0, 100}, 2000},
        {2, 2000, {0, 50, 100}, 1999},  // three pauses of 666.666 ms
        {10, 2000, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 1999},    // 11 of 181.818 ms
        {10, 200, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 11 * 20},  // well inside
        {1, 100, {0, 100}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.steps << " steps of " << c.totalMs << " ms");
        Write(keys::FadeSteps, c.steps);
        std::remove(trace.c_str());
        fake_clock::reset();
        ezx.brightness = 0;
        ezx.fadeIn(c.totalMs);
        EXPECT_EQ(Trace(), Join({"keylight on", "screen on"}, Backlight(c.levelsUp)));
        EXPECT_EQ(fake_clock::waitedMs(), c.waitedMs);
        // The clock starts again so that the way down is measured alone. The fade-in has left the
        // brightness at the normal level, so the fade-out steps and does not jump.
        fake_clock::reset();
        ezx.fadeOut(c.totalMs);
        EXPECT_EQ(fake_clock::waitedMs(), c.waitedMs);
        EXPECT_LE(fake_clock::waitedMs(), static_cast<Uint64>(kMaxFadeMs));
    }
}

// Start and end are both 0, so there is nothing to step through: each direction writes the level
// once and still switches the lights.
TEST_F(CoreDeviceTest, ZeroNormalBrightnessDoesNotStep) {
    ezx.normalBrightness = 0;
    ezx.brightness = 0;
    ezx.fadeOut(200);
    ezx.fadeIn(200);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"backlight 0", "screen off", "keylight off",
                                                 "keylight on", "screen on", "backlight 0"}));
}

// The brightness is written again after the new sleep time, so the order of the last two lines
// matters. A sleep time of 0 is passed on like any other number.
TEST_F(CoreDeviceTest, LcdSleepTimeReappliesTheCurrentBrightness) {
    ezx.setBrightness(42);
    ezx.setLcdSleepTime(0);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"backlight 42", "lcd-sleep 0", "backlight 42"}));
    EXPECT_EQ(ezx.brightness, 42);
    EXPECT_EQ(host::simulatedDevice().lcdSleepSeconds, 0);
}

// The order of the calls is the order of the trace. The vibration also takes its 50 ms on the fake
// clock, so the caller waits for as long as it lasts.
TEST_F(CoreDeviceTest, SwitchesAndVibratorReachTheDevice) {
    ezx.setScreen(false);
    ezx.setKeyLight(false);
    ezx.setKeyLight(true);
    ezx.setScreen(true);
    ezx.vibrate(50);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"screen off", "keylight off", "keylight on",
                                                 "screen on", "vibrate 50"}));
    EXPECT_EQ(host::simulatedDevice().vibrations, 1);
    EXPECT_EQ(fake_clock::waitedMs(), 50u);
}

class CoreWallpaperPathTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("VORLA_THEME_CONFIG"); }
    // Writes a theme file with one entry and points the variable at it. The stream is a temporary
    // that ends with its statement, so the file is closed and complete before the device reads it.
    std::string ThemeWith(const std::string& wallpaper) {
        std::string path = WorkPath("theme.cfg");
        std::ofstream(path) << "[THEME_CONFIG_TABLE]\nWallPaper = " << wallpaper << "\n";
        setenv("VORLA_THEME_CONFIG", path.c_str(), 1);
        return path;
    }
};

TEST_F(CoreWallpaperPathTest, ThemeEntryIsCopied) {
    ThemeWith("/ezx_user/pictures/beach.png");
    char buffer[256];
    ezx.wallpaperPath(buffer);
    EXPECT_STREQ(buffer, "/ezx_user/pictures/beach.png");
}

TEST_F(CoreWallpaperPathTest, ThemeWithoutEntryGivesEmptyPath) {
    std::string path = WorkPath("theme-empty.cfg");
    std::ofstream(path) << "[THEME_CONFIG_TABLE]\nOther = x\n";
    setenv("VORLA_THEME_CONFIG", path.c_str(), 1);
    char buffer[256];
    // Filled with a letter so that the empty result has to come from a terminator written by the
    // call and not from what the buffer held before.
    std::memset(buffer, 'x', sizeof buffer);
    ezx.wallpaperPath(buffer);
    EXPECT_STREQ(buffer, "");
}

// The caller's buffer has 256 bytes: 255 characters and the terminator just fit. One character
// more gives an empty string and not a shortened path, which would name another file.
TEST_F(CoreWallpaperPathTest, PathThatDoesNotFitIsRefused) {
    struct Case {
        size_t length;
        bool fits;
    } cases[] = {{255, true}, {256, false}, {4000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The slash and ".png" take 5 characters, so the filling is 5 shorter than the wanted
        // length: 250 letters for 255.
        std::string path = "/" + std::string(c.length - 5, 'w') + ".png";
        ASSERT_EQ(path.size(), c.length);
        ThemeWith(path);
        // Guard bytes after the 256-byte buffer catch any write past it.
        char buffer[256 + 16];
        std::memset(buffer, 'g', sizeof buffer);
        ezx.wallpaperPath(buffer);
        EXPECT_EQ(std::string(buffer), c.fits ? path : "");
        EXPECT_EQ(std::string(buffer + 256, 16), std::string(16, 'g'));
    }
}

}  // namespace

namespace {

// The USB status reader on files written by the test.
class CoreUsbStatusTest : public ::testing::Test {
protected:
    // The old file is removed but the variable still names it, so a test that writes no status
    // finds the file missing.
    void SetUp() override {
        path = WorkPath("usbd-switch");
        std::remove(path.c_str());
        setenv("VORLA_USB_STATUS", path.c_str(), 1);
    }
    void TearDown() override { unsetenv("VORLA_USB_STATUS"); }

    // Binary mode keeps carriage returns and line feeds exactly as the test spells them. The
    // temporary stream closes the file at the end of the statement.
    void WriteStatus(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // Reads into buffers with guard bytes after the sizes the caller owns.
    void Read() {
        // All outputs start with values that the tests do not expect, so a field that the call
        // leaves alone shows up: letters without a terminator in the texts and -7 in the numbers.
        std::memset(mode, 'g', sizeof mode);
        std::memset(ip, 'g', sizeof ip);
        cable = charging = -7;
        ezx.usb_status(mode, ip, cable, charging);
        // The caller owns 20 bytes for the mode and 16 for the address, terminators included; the
        // eight bytes behind each have to be untouched.
        EXPECT_EQ(std::string(mode + 20, 8), std::string(8, 'g'));
        EXPECT_EQ(std::string(ip + 16, 8), std::string(8, 'g'));
    }

    // The four values fall back together. A file that starts with a good "MotMas" but fails later
    // must not leave "Storage" beside an address of zeros.
    void ExpectFallback() {
        EXPECT_STREQ(mode, "None");
        EXPECT_STREQ(ip, "0.0.0.0");
        EXPECT_EQ(cable, 0);
        EXPECT_EQ(charging, 0);
    }

    std::string path;
    char mode[20 + 8];
    char ip[16 + 8];
    int cable = 0;
    int charging = 0;
};

// Six tokens have names of their own. Others come through unchanged, and the comparison minds the
// case, so "motmas" is not "Storage".
TEST_F(CoreUsbStatusTest, KnownModeTokensAreNamed) {
    struct Case {
        const char* token;
        const char* name;
    } cases[] = {
        {"MotNone", "None"},    {"MotNet", "Network"}, {"MotCdc", "WebCam"},
        {"MotACM", "Modem"},    {"MotMas", "Storage"}, {"MotPst", "Product Support"},
        {"MotNew2", "MotNew2"}, {"motmas", "motmas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        WriteStatus(std::string(c.token) + "\nIP=192.168.16.2\nCABLE=1\nCHARGING=0\n");
        Read();
        EXPECT_STREQ(mode, c.name);
        EXPECT_STREQ(ip, "192.168.16.2");
        EXPECT_EQ(cable, 1);
        EXPECT_EQ(charging, 0);
    }
}

TEST_F(CoreUsbStatusTest, StorageWhileCharging) {
    WriteStatus("MotMas\nIP=0.0.0.0\nCABLE=1\nCHARGING=1\n");
    Read();
    EXPECT_STREQ(mode, "Storage");
    EXPECT_STREQ(ip, "0.0.0.0");
    EXPECT_EQ(cable, 1);
    EXPECT_EQ(charging, 1);
}

// Spaces, tabs, carriage returns and empty lines separate items alike, two items may share a line,
// and the last needs no line end. The charging value is kept as the number 3 and not reduced to 0
// or 1.
TEST_F(CoreUsbStatusTest, BlankSpaceBetweenItemsIsSkipped) {
    WriteStatus("  MotNet \r\n\n IP=10.0.0.1\t\nCABLE=0   CHARGING=3");
    Read();
    EXPECT_STREQ(mode, "Network");
    EXPECT_STREQ(ip, "10.0.0.1");
    EXPECT_EQ(cable, 0);
    EXPECT_EQ(charging, 3);
}

// Nineteen characters and the terminator fill the 20 bytes of the mode, the counterpart of the 21
// characters that the next test expects to be refused.
TEST_F(CoreUsbStatusTest, LongestTokensThatFitAreKept) {
    std::string longMode(19, 'M');
    WriteStatus(longMode + "\nIP=255.255.255.255\nCABLE=1\nCHARGING=1\n");
    Read();
    EXPECT_EQ(std::string(mode), longMode);
    EXPECT_STREQ(ip, "255.255.255.255");
}

// The last text has 19 mode characters directly followed by "IP=". A reader that stops at 19
// characters without looking for blank space behind them would take it as a good file.
TEST_F(CoreUsbStatusTest, UnreadableFilesGiveTheFallback) {
    const char* cases[] = {
        "MotMas\nIP=0.0.0.0\n",                                      // two lines only
        "",                                                          // empty
        "\x01\x02garbage without items",                             // garbage
        "MotMas\nIP=0.0.0.0\nCABLE=x\nCHARGING=1\n",                 // not a number
        "MotMas\nCABLE=1\nCHARGING=1\nIP=1.2.3.4\n",                 // out of order
        "MotMasMotMasMotMasMot\nIP=1.2.3.4\nCABLE=1\nCHARGING=1\n",  // mode of 21 characters
        "MotMas\nIP=1234.1234.1234.1\nCABLE=1\nCHARGING=1\n",        // address of 16 characters
        "MotMasMotMasMotMasMIP=1.2.3.4\nCABLE=1\nCHARGING=1\n",      // long mode running into IP=
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        WriteStatus(text);
        Read();
        ExpectFallback();
    }
}

// SetUp has removed the file, so the open itself fails, and nothing may be printed about it. The
// fields that Read fills inside the captured call are checked after it.
TEST_F(CoreUsbStatusTest, MissingFileGivesTheFallbackSilently) {
    EXPECT_EQ(test_files::CapturedStdout([this] { Read(); }), "");
    ExpectFallback();
}

}  // namespace
