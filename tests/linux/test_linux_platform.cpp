// The linux layer against fake device trees: every path lies under a
// temporary system root, so no test reaches this machine's devices.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "linux_devices.h"
#include "platform.h"
#include "test_files.h"
#include "vibration_pulse.h"

using test_files::ReadFile;
using test_files::ScopedEnv;
using test_files::TempDir;

namespace {

// A fake system root with the environment pointing at it and every device
// name variable unset; the devices are looked for again in each test (and
// after Forget()).
class LinuxLayer : public ::testing::Test {
protected:
    // The fixture's members are built before this runs, so VORLA_SYS_ROOT already names this
    // test's root when the first lookup happens. Forgetting drops whatever an earlier test left
    // found, and the clock starts from a fixed 1000 so that pulse lengths do not depend on test
    // order.
    void SetUp() override {
        linux_layer::forgetDevices();
        fake_clock::reset(1000);
    }
    // Runs before the members are destroyed, so devices found under the temporary root are dropped
    // while the environment still points at it.
    void TearDown() override { linux_layer::forgetDevices(); }

    // Writes a file under the root, making its directories.
    void Put(const std::string& path, const std::string& text) {
        // Paths here start with a slash and are relative to the root: "/dev/fb0" is cut at its
        // last slash, which makes "/dev" before the file is written.
        MakeDirs(path.substr(0, path.rfind('/')));
        test_files::WriteFile(root.path() + path, text);
    }
    // The search starts at index 1 to skip the leading slash, so "/sys/class/leds" makes /sys,
    // then /sys/class, then the whole path. The result of mkdir is ignored because many calls
    // share parents that already exist.
    void MakeDirs(const std::string& path) {
        for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            mkdir((root.path() + path.substr(0, slash)).c_str(), 0755);
            // This check must come after mkdir: in the last round slash is npos, substr gives the
            // whole path, and the deepest directory is still to be made.
            if (slash == std::string::npos) break;
        }
    }
    // Used where a device must refuse a write: a non-blocking open for writing fails on a FIFO
    // that has no reader, even for root. The ASSERT leaves only this helper, not the test that
    // called it.
    void Fifo(const std::string& path) {
        MakeDirs(path.substr(0, path.rfind('/')));
        ASSERT_EQ(mkfifo((root.path() + path).c_str(), 0644), 0) << path;
    }
    // The placeholder keeps an absent file apart from an empty one, which reads as "".
    std::string Text(const std::string& path) const {
        return ReadFile(root.path() + path).value_or("(missing)");
    }
    // Here a missing file does read as "", so "no trace yet" and "nothing traced" compare equal.
    // The trace grows over a whole test, across Forget() and changes of root, until ClearTrace()
    // removes it.
    std::string Trace() const { return ReadFile(tracePath).value_or(""); }
    void ClearTrace() const { std::remove(tracePath.c_str()); }
    // The brightness text is written just as given, newline included, so that callers can pass
    // malformed or empty values. A null type leaves the type file out altogether, which is a case
    // of its own in the ranking.
    void Backlight(const std::string& name, int max, const std::string& brightness,
                   const char* type = nullptr) {
        const std::string dir = "/sys/class/backlight/" + name;
        Put(dir + "/max_brightness", std::to_string(max) + "\n");
        Put(dir + "/brightness", brightness);
        if (type) Put(dir + "/type", std::string(type) + "\n");
    }
    // An LED starts at "0\n"; tests compare with that text to show that an LED was left alone.
    void Led(const std::string& name, int max) {
        Put("/sys/class/leds/" + name + "/max_brightness", std::to_string(max) + "\n");
        Put("/sys/class/leds/" + name + "/brightness", "0\n");
    }
    // The four files of the transient trigger start empty, so any text found in them later was
    // written by the code under test.
    void VibratorLed(const std::string& name) {
        Led(name, 1);
        for (const char* file : {"trigger", "duration", "state", "activate"})
            Put("/sys/class/leds/" + name + "/" + file, "");
    }
    // The devices as a fresh start finds them, and the lines it prints.
    std::string Start() {
        // Without this the devices found earlier would be kept, nothing would be printed, and the
        // captured text would be empty.
        linux_layer::forgetDevices();
        ::testing::internal::CaptureStderr();
        linux_layer::TheDevices();
        return ::testing::internal::GetCapturedStderr();
    }
    // Needed in the middle of a test after the environment or the files change, since found
    // devices, and the absence of one, are remembered.
    static void Forget() { linux_layer::forgetDevices(); }

    // Declaration order matters: the two directories are built before the variables that take
    // their paths, and destroyed after them, so the environment is put back first.
    TempDir root;
    TempDir traceDir;
    // The trace lies outside the fake root, so it cannot turn up among the devices, and a test
    // that switches to another root goes on writing to the same file.
    const std::string tracePath = traceDir.file("trace");
    ScopedEnv sysRoot{"VORLA_SYS_ROOT", root.path()};
    ScopedEnv trace{"VORLA_DEVICE_TRACE", tracePath};
    // These names override the search, so a value inherited from the shell that runs the tests
    // would change which device is found.
    ScopedEnv backlightName{"VORLA_BACKLIGHT_DEVICE", nullptr};
    ScopedEnv keyLightName{"VORLA_KEYLIGHT_LED", nullptr};
    ScopedEnv vibratorLed{"VORLA_VIBRATOR_LED", nullptr};
    ScopedEnv vibratorInput{"VORLA_VIBRATOR_INPUT", nullptr};
    ScopedEnv console{"VORLA_CONSOLE", nullptr};
    ScopedEnv fbdev{"SDL_FBDEV", nullptr};
    ScopedEnv mousedev{"SDL_MOUSEDEV", nullptr};
};

}  // namespace

// Levels are percentages of the device's maximum. Reading 200 of 255 gives 78.4, so 78; scaling 78
// back would give 199, yet 200 is expected, because the phone's own level returns its exact raw
// value. Other levels are scaled: 50 is 127.5 and becomes 128, 10 is 25.5 and becomes 26. Levels
// outside 0 to 100 are clamped, so -3 writes 0 and 250 writes 255.
TEST_F(LinuxLayer, BacklightLevelsAreScaledToTheDeviceAndThePhoneLevelIsWrittenBackExactly) {
    Backlight("panel", 255, "200\n");
    EXPECT_EQ(devices::phoneBacklight(), 78);
    const struct {
        int level;
        const char* written;
    } cases[] = {{78, "200"}, {0, "0"},  {100, "255"}, {50, "128"},
                 {10, "26"},  {-3, "0"}, {250, "255"}};
    std::string expectedTrace;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        devices::setBacklight(c.level);
        EXPECT_EQ(Text("/sys/class/backlight/panel/brightness"), std::string(c.written) + "\n");
        expectedTrace += std::string("backlight ") + c.written + "\n";
    }
    EXPECT_EQ(Trace(), expectedTrace);
}

// The tenth is judged on the raw value, not on the rounded percentage: 25 of 255 is 9.8 percent,
// which would round to 10, but it counts as the maximum, while 26 is kept. A raw 999 of 1000 is
// seen as level 100 and still written back as 999. Values above the maximum, unreadable or empty
// also count as the maximum.
TEST_F(LinuxLayer, APhoneLevelBelowATenthOfTheMaximumCountsAsTheMaximum) {
    const struct {
        int max;
        const char* brightness;
        int level;        // the phone's level as the program sees it
        const char* set;  // what setting that level writes back
    } cases[] = {
        {100, "9\n", 100, "100\n"},   {100, "10\n", 10, "10\n"},     {255, "25\n", 100, "255\n"},
        {255, "26\n", 10, "26\n"},    {7, "0\n", 100, "7\n"},        {1000, "999\n", 100, "999\n"},
        {100, "300\n", 100, "100\n"}, {100, "dark\n", 100, "100\n"}, {100, "", 100, "100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + c.brightness);
        // The cases reuse one device name, so the maximum and phone level found in the previous
        // case must be dropped first.
        Forget();
        Backlight("panel", c.max, c.brightness);
        EXPECT_EQ(devices::phoneBacklight(), c.level);
        devices::setBacklight(c.level);
        EXPECT_EQ(Text("/sys/class/backlight/panel/brightness"), c.set);
    }
}

// The panel's backlight, not the first name: devices that cannot be driven
// are passed by, the kernel's type ranks the rest, the name breaks ties, and
// a device the environment names wins over all of them.
TEST_F(LinuxLayer, TheBacklightIsChosenByItsMaximumAndTypeUnlessTheEnvironmentNamesOne) {
    // max is the exact file text, newline included, because it also serves as the brightness text
    // expected after setting level 100.
    struct Device {
        const char* name;
        const char* max;  // nullptr: no max_brightness file
        const char* type;
    };
    // In cases such as "platform before raw" the right device comes later by name, so choosing by
    // name alone would fail. A named device that is unusable or missing gives none, without
    // falling back to the others. "../backlight/fw" would lead to a real device if simply joined
    // to the class directory, and must still be refused.
    const struct {
        const char* label;
        std::vector<Device> present;
        const char* named;   // VORLA_BACKLIGHT_DEVICE
        const char* chosen;  // nullptr: none
    } cases[] = {
        {"maximum 0 passed by",
         {{"a_button", "0\n", "raw"}, {"b_panel", "100\n", "raw"}},
         nullptr,
         "b_panel"},
        {"unreadable maximum passed by",
         {{"a", "lots\n", "firmware"}, {"b", nullptr, "firmware"}, {"c", "100\n", "raw"}},
         nullptr,
         "c"},
        {"firmware first",
         {{"acpi_video0", "100\n", "firmware"},
          {"intel", "100\n", "raw"},
          {"platform_bl", "100\n", "platform"}},
         nullptr,
         "acpi_video0"},
        {"platform before raw",
         {{"a_raw", "100\n", "raw"}, {"z_platform", "100\n", "platform"}},
         nullptr,
         "z_platform"},
        {"raw before no type",
         {{"a_untyped", "100\n", nullptr}, {"b_raw", "100\n", "raw"}},
         nullptr,
         "b_raw"},
        {"an unknown type ranks as none",
         {{"a_odd", "100\n", "quantum"}, {"b_untyped", "100\n", nullptr}},
         nullptr,
         "a_odd"},
        {"ties go to the first name", {{"b", "100\n", "raw"}, {"a", "100\n", "raw"}}, nullptr, "a"},
        {"none usable", {{"a", "0\n", "firmware"}, {"b", "-5\n", "raw"}}, nullptr, nullptr},
        {"named wins", {{"fw", "100\n", "firmware"}, {"mine", "100\n", "raw"}}, "mine", "mine"},
        {"named but unusable",
         {{"fw", "100\n", "firmware"}, {"mine", "0\n", "raw"}},
         "mine",
         nullptr},
        {"named but missing", {{"fw", "100\n", "firmware"}}, "missing", nullptr},
        {"named outside the class", {{"fw", "100\n", "firmware"}}, "../backlight/fw", nullptr},
        {"named the class itself", {{"fw", "100\n", "firmware"}}, "..", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has a root of its own, so no device is left over from the one before. The two
        // inner variables override the fixture's until the round ends.
        TempDir fresh;
        ScopedEnv freshRoot("VORLA_SYS_ROOT", fresh.path());
        ScopedEnv named("VORLA_BACKLIGHT_DEVICE", c.named);
        for (const Device& d : c.present) {
            const std::string dir = fresh.path() + "/sys/class/backlight/" + d.name;
            // MakeDirs works only under the fixture's root, so the directories of this other root
            // are made through the shell.
            ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
            // Half of the maximum: setting level 100 changes it on the chosen device, and "50\n"
            // elsewhere proves the device was not written.
            test_files::WriteFile(dir + "/brightness", "50\n");
            if (d.max) test_files::WriteFile(dir + "/max_brightness", d.max);
            if (d.type) test_files::WriteFile(dir + "/type", std::string(d.type) + "\n");
        }
        // Comes after the files and variables are in place, so that the next lookup sees this case
        // and not the last one.
        Forget();
        EXPECT_EQ(linux_layer::TheDevices().backlight.name, c.chosen ? c.chosen : "");
        devices::setBacklight(100);
        for (const Device& d : c.present) {
            const bool chosen = c.chosen && std::string(d.name) == c.chosen;
            // Every device is checked, not just the chosen one. A chosen device must have a max in
            // the table, since a std::string cannot be made from nullptr.
            EXPECT_EQ(ReadFile(fresh.path() + "/sys/class/backlight/" + d.name + "/brightness"),
                      chosen ? std::string(d.max) : "50\n")
                << d.name;
        }
        if (!c.chosen) {
            EXPECT_EQ(devices::phoneBacklight(), 100) << "none: the phone level is full";
        }
    }
    // Looks at the trace of all cases together: where no device was chosen, setting the level must
    // not even attempt a write.
    EXPECT_EQ(Trace().find("failed"), std::string::npos);
}

TEST_F(LinuxLayer, ARefusedBacklightWriteIsSurvivedAndTraced) {
    // Tests may run as root, who may write a read-only file: a directory and
    // a FIFO without a reader refuse a write whoever asks.
    Put("/sys/class/backlight/a/max_brightness", "100\n");
    // A directory in place of the brightness file can be neither read as a level nor opened for
    // writing.
    MakeDirs("/sys/class/backlight/a/brightness");
    EXPECT_EQ(devices::phoneBacklight(), 100);
    devices::setBacklight(0);
    EXPECT_EQ(Trace(), "backlight 0 failed\n");

    // Forgetting may come before the variable and the new files, because the search waits for the
    // next request, which is phoneBacklight below.
    Forget();
    // Device a is still present with a usable maximum and comes first by name, so b has to be
    // named to be chosen.
    ScopedEnv named("VORLA_BACKLIGHT_DEVICE", "b");
    Put("/sys/class/backlight/b/max_brightness", "100\n");
    Fifo("/sys/class/backlight/b/brightness");
    EXPECT_EQ(devices::phoneBacklight(), 100) << "an unreadable level counts as the maximum";
    devices::setBacklight(30);
    EXPECT_EQ(Trace(), "backlight 0 failed\nbacklight 30 failed\n");
}

TEST_F(LinuxLayer, ScreenSwitchesSendTheKernelsBlankingValues) {
    // A plain file takes no FBIOBLANK: the trace still shows what was sent.
    Put("/dev/fb0", "");
    // On sends 0, the kernel's unblank value, and off sends 4, its power-down value.
    devices::setScreen(true);
    devices::setScreen(false);
    EXPECT_EQ(Trace(), "fbblank 0 failed\nfbblank 4 failed\n");
    EXPECT_EQ(Text("/dev/fb0"), "") << "the framebuffer is never written";

    ScopedEnv other("SDL_FBDEV", "/dev/fb1");
    Forget();
    // fb1 does not exist yet, so the request leaves no trace line at all, and it does not fall
    // back to fb0.
    devices::setScreen(false);
    EXPECT_EQ(Trace(), "fbblank 0 failed\nfbblank 4 failed\n") << "SDL's framebuffer, not fb0";
    Put("/dev/fb1", "");
    // The absence of fb1 was remembered too; only a new search lets the third line appear.
    Forget();
    devices::setScreen(false);
    EXPECT_EQ(Trace(), "fbblank 0 failed\nfbblank 4 failed\nfbblank 4 failed\n");
}

// The caps lock LED comes first by name, so the key light must be recognised by "kbd_backlight" in
// its name and not by order. On writes the LED's own maximum, 255 here and 1 for the named LED,
// and off writes 0.
TEST_F(LinuxLayer, KeyLightIsAnLedFoundByItsNameOrNamedByTheEnvironment) {
    Led("input3::capslock", 1);
    Led("tm2-touchkey::kbd_backlight", 255);
    devices::setKeyLight(true);
    EXPECT_EQ(Text("/sys/class/leds/tm2-touchkey::kbd_backlight/brightness"), "255\n");
    devices::setKeyLight(false);
    EXPECT_EQ(Text("/sys/class/leds/tm2-touchkey::kbd_backlight/brightness"), "0\n");
    EXPECT_EQ(Text("/sys/class/leds/input3::capslock/brightness"), "0\n");
    EXPECT_EQ(Trace(), "keylight 255\nkeylight 0\n");

    ScopedEnv named("VORLA_KEYLIGHT_LED", "input3::capslock");
    Forget();
    devices::setKeyLight(true);
    EXPECT_EQ(Text("/sys/class/leds/input3::capslock/brightness"), "1\n");
}

// Two ways to have no key light: no LED has a fitting name, or the environment names a missing
// one. Neither falls back to another LED, and neither leaves a trace line.
TEST_F(LinuxLayer, WithoutAKeyLightNothingHappens) {
    Led("input3::capslock", 1);
    Led("green:status", 1);
    devices::setKeyLight(true);
    ScopedEnv named("VORLA_KEYLIGHT_LED", "missing");
    Forget();
    devices::setKeyLight(true);
    EXPECT_EQ(Text("/sys/class/leds/input3::capslock/brightness"), "0\n");
    EXPECT_EQ(Text("/sys/class/leds/green:status/brightness"), "0\n");
    EXPECT_EQ(Trace(), "");
}

// The LEDs are looked for once: one that appears later, or a changed
// maximum, is not taken up until the next start.
TEST_F(LinuxLayer, LedsAreFoundOnceAtStart) {
    Led("kbd_backlight", 10);
    devices::setKeyLight(true);
    // The file now says 99, but the second request below still writes the 10 read at the first
    // search.
    Put("/sys/class/leds/kbd_backlight/max_brightness", "99\n");
    VibratorLed("vibrator");
    devices::setKeyLight(true);
    VibrationPulse(50);
    EXPECT_EQ(Trace(), "keylight 10\nkeylight 10\n");
    EXPECT_EQ(Text("/sys/class/leds/vibrator/activate"), "");
    // After the new search both changes show at once: the maximum of 99 and the vibrator that was
    // ignored before.
    Forget();
    devices::setKeyLight(true);
    VibrationPulse(50);
    EXPECT_EQ(Trace(), "keylight 10\nkeylight 10\nkeylight 99\nvibrate 50\n");
}

// Start and stop together give one trace line, carrying the time between them on the fake clock:
// 50 after advance(50). The duration of 1000 is only an upper limit, and stopping writes 0 to
// activate to end the pulse early.
TEST_F(LinuxLayer, VibratorLedGivesOnePulseThroughTheTransientTrigger) {
    const std::string led = "/sys/class/leds/vibrator/";
    VibratorLed("vibrator");
    devices::startVibration();
    EXPECT_EQ(Text(led + "trigger"), "transient");
    EXPECT_EQ(Text(led + "state"), "1\n");
    EXPECT_EQ(Text(led + "activate"), "1\n");
    EXPECT_EQ(Text(led + "duration"), "1000\n") << "the device ends a pulse the program cannot";
    fake_clock::advance(50);
    devices::stopVibration();
    EXPECT_EQ(Text(led + "activate"), "0\n");
    EXPECT_EQ(Trace(), "vibrate 50\n");
}

// Choosing the transient trigger again would give its files back to root (as
// the kernel makes them anew): one chosen already is left as it is.
TEST_F(LinuxLayer, AVibratorLedWhoseTriggerIsTransientAlreadyKeepsIt) {
    const std::string led = "/sys/class/leds/vibrator/";
    VibratorLed("vibrator");
    // The kernel lists all triggers in this file and puts the chosen one in brackets. A write
    // would replace the text, so finding it unchanged shows that the trigger was not chosen again.
    Put(led + "trigger", "none timer oneshot [transient] default-on\n");
    devices::startVibration();
    EXPECT_EQ(Text(led + "trigger"), "none timer oneshot [transient] default-on\n");
    EXPECT_EQ(Text(led + "activate"), "1\n");
    devices::stopVibration();
    // The clock did not move between start and stop, hence a length of 0.
    EXPECT_EQ(Trace(), "vibrate 0\n");
}

// An LED with this name counts as a vibrator even without the trigger's files, so the refusal is
// traced. With no vibrator at all, as in the next test, nothing is.
TEST_F(LinuxLayer, AVibratorThatRefusesThePulseIsSurvived) {
    Led("vibrator", 1);  // no transient trigger: its files are missing
    VibrationPulse(50);
    EXPECT_EQ(Trace(), "vibrate 50 failed\n");
}

TEST_F(LinuxLayer, WithoutAVibratorNothingHappens) {
    // Input devices without force feedback (plain files, a FIFO) are passed by.
    Put("/dev/input/event0", "");
    Fifo("/dev/input/event1");
    Led("input3::capslock", 1);
    VibrationPulse(50);
    // Naming a device does not make it a vibrator: without force feedback it is still passed by.
    ScopedEnv named("VORLA_VIBRATOR_INPUT", "/dev/input/event1");
    Forget();
    VibrationPulse(50);
    EXPECT_EQ(Text("/dev/input/event0"), "");
    EXPECT_EQ(Trace(), "");
}

// Seconds are rounded up to minutes and kept within 0 to 60: 30 gives 1, 61 gives 2, 86400 would
// be 1440 and gives 60, and -5 gives 0. The minutes go to the Linux console in its escape sequence
// ESC [9;n].
TEST_F(LinuxLayer, LcdSleepTimeIsTheConsolesBlankingTimeoutInWholeMinutes) {
    Put("/dev/tty0", "");
    const struct {
        int seconds;
        int minutes;
    } cases[] = {{30, 1}, {0, 0}, {60, 1}, {61, 2}, {3600, 60}, {86400, 60}, {-5, 0}};
    std::string sequences, traced;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        devices::setLcdSleepTime(c.seconds);
        sequences += "\033[9;" + std::to_string(c.minutes) + "]";
        traced += "blank-timeout " + std::to_string(c.minutes) + "\n";
    }
    // The sequences of all the calls stand one after another, so a write must add to the file and
    // not replace what is there.
    EXPECT_EQ(Text("/dev/tty0"), sequences);
    EXPECT_EQ(Trace(), traced);

    ClearTrace();
    // The name is given without the root: the file made below at /dev/tty3 under the fake root is
    // the one that gets written.
    ScopedEnv other("VORLA_CONSOLE", "/dev/tty3");
    Forget();
    devices::setLcdSleepTime(30);
    EXPECT_EQ(Trace(), "blank-timeout 1 failed\n") << "no such console";
    // No Forget() follows, unlike with the framebuffer: a console that appears later is used at
    // the next request.
    Put("/dev/tty3", "");
    devices::setLcdSleepTime(120);
    EXPECT_EQ(Text("/dev/tty3"), "\033[9;2]");
    EXPECT_EQ(Text("/dev/tty0"), sequences);
}

// At start each device has its line on standard error: what was found, or
// "none".
TEST_F(LinuxLayer, EachDeviceHasOneLineAtStart) {
    // The root is still empty. Comparing the whole text also fixes the order of the lines and
    // rules out extra ones.
    EXPECT_EQ(Start(),
              "vorla: backlight: none\n"
              "vorla: framebuffer: none\n"
              "vorla: console: none\n"
              "vorla: key light: none\n"
              "vorla: vibrator: none\n"
              "vorla: oom_score_adj: none\n");

    Backlight("intel_backlight", 937, "500\n", "raw");
    // Firmware would rank first, but a maximum of 0 rules this device out, so the raw
    // intel_backlight is the one reported.
    Backlight("acpi_video0", 0, "0\n", "firmware");
    Put("/dev/fb0", "");
    Put("/dev/tty0", "");
    Led("tm2-touchkey::kbd_backlight", 255);
    VibratorLed("vibrator");
    Put("/proc/self/oom_score_adj", "0\n");
    // The framebuffer and the console are reported by full path, root included; the backlight and
    // the LEDs only by name.
    const std::string r = root.path();
    EXPECT_EQ(Start(),
              "vorla: backlight: intel_backlight 0-937 (raw), at 500\n"
              "vorla: framebuffer: " +
                  r +
                  "/dev/fb0\n"
                  "vorla: console: " +
                  r +
                  "/dev/tty0\n"
                  "vorla: key light: tm2-touchkey::kbd_backlight 0-255\n"
                  "vorla: vibrator: vibrator (LED, transient)\n"
                  "vorla: oom_score_adj: -1000\n");

    EXPECT_EQ(Trace(), "") << "finding touches no device";
    EXPECT_EQ(Text("/sys/class/backlight/intel_backlight/brightness"), "500\n");
    // Found once: later requests print nothing more.
    ::testing::internal::CaptureStderr();
    devices::setBacklight(50);
    devices::setKeyLight(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The out-of-memory killer ending the lock screen would unlock the phone:
// at start the process sets its own score to -1000 where it may, and says
// what came of it.
TEST_F(LinuxLayer, TheOutOfMemoryScoreIsLoweredWherePermitted) {
    // Starting from 200 shows that the score is really written, not merely reported.
    Put("/proc/self/oom_score_adj", "200\n");
    EXPECT_EQ(Start(),
              "vorla: backlight: none\n"
              "vorla: framebuffer: none\n"
              "vorla: console: none\n"
              "vorla: key light: none\n"
              "vorla: vibrator: none\n"
              "vorla: oom_score_adj: -1000\n");
    EXPECT_EQ(Text("/proc/self/oom_score_adj"), "-1000\n");

    // Refused: a FIFO without a reader refuses the write (even for root)
    // and cannot be read either.
    std::remove((root.path() + "/proc/self/oom_score_adj").c_str());
    // The plain file had to be removed first, since mkfifo fails on a path that exists. The file
    // is present but refuses, which is reported as "lowering refused" and not as "none".
    Fifo("/proc/self/oom_score_adj");
    EXPECT_NE(Start().find("vorla: oom_score_adj: lowering refused\n"), std::string::npos);
    EXPECT_EQ(Trace(), "") << "not a device request";
}

// The last gasp of a crash: the framebuffer unblanked, the console's timeout
// and the backlight's phone value written back, the console-switch lock
// released, each with its trace line, from what was prepared at start.
TEST_F(LinuxLayer, TheLastGaspRestoresWhatWasPreparedAtStart) {
    // 640 of 1000 is seen as level 64; the raw 640 is what must come back.
    Backlight("panel", 1000, "640\n", "raw");
    Put("/dev/fb0", "");
    Put("/dev/tty0", "");
    // restoreFromSignal takes no arguments, so the level and the timeout have to be handed over
    // here, before the two calls below change the devices.
    devices::prepareRestore(devices::phoneBacklight(), 30);
    devices::setBacklight(0);
    devices::setLcdSleepTime(0);
    // Drops the lines of the two requests above, leaving only those of the restore.
    ClearTrace();
    devices::restoreFromSignal();
    EXPECT_EQ(Text("/sys/class/backlight/panel/brightness"), "640\n");
    // The first sequence is from setLcdSleepTime(0), the second from the restore: 30 seconds
    // rounded up to 1 minute.
    EXPECT_EQ(Text("/dev/tty0"), "\033[9;0]\033[9;1]");
    // A plain file takes neither FBIOBLANK nor VT_UNLOCKSWITCH.
    EXPECT_EQ(Trace(), "fbblank 0 failed\nblank-timeout 1\nbacklight 640\nvt-unlock failed\n");

    // Missing devices are passed by; their lines go as their requests' do.
    TempDir empty;
    ScopedEnv emptyRoot("VORLA_SYS_ROOT", empty.path());
    Forget();
    devices::prepareRestore(100, 30);
    ClearTrace();
    devices::restoreFromSignal();
    // The missing framebuffer and backlight leave no line, while the missing console and the
    // console-switch lock each report a failure.
    EXPECT_EQ(Trace(), "blank-timeout 1 failed\nvt-unlock failed\n");
}

// The cable counts as in when some supply other than a battery is online, and charging needs a
// battery whose status is "Charging", so "Full" gives 0. The supply without a type is ignored
// although it says 1, and "garbage" counts as offline. Once there is any supply both values are
// set, even if only to 0.
TEST_F(LinuxLayer, PowerSuppliesGiveCableAndChargingWithoutTheUsbStatusFile) {
    EXPECT_EQ(std::string(devices::usbStatusPath()), root.path() + "/proc/usbd-switch");
    struct Supply {
        const char* name;
        const char* type;
        const char* online;  // or the battery's status
    };
    const struct {
        std::vector<Supply> supplies;
        int cable, charging;
    } cases[] = {
        {{}, 7, 7},  // none at all: left as they were
        {{{"AC", "Mains", "1"}, {"BAT0", "Battery", "Charging"}}, 1, 1},
        {{{"usb", "USB", "0"}, {"battery", "Battery", "Discharging"}}, 0, 0},
        {{{"ac", "Mains", "1"}, {"battery", "Battery", "Full"}}, 1, 0},
        {{{"usb", "USB", "1"}, {"ac", "Mains", "0"}}, 1, 0},
        {{{"battery", "Battery", "Charging"}}, 0, 1},
        {{{"broken", nullptr, "1"}, {"usb", "USB", "garbage"}}, 0, 0},
    };
    for (const auto& c : cases) {
        TempDir fresh;
        // No Forget() is needed after changing the root here, because the supplies are read anew
        // on each call.
        ScopedEnv freshRoot("VORLA_SYS_ROOT", fresh.path());
        for (const Supply& s : c.supplies) {
            const std::string dir = fresh.path() + "/sys/class/power_supply/" + s.name;
            ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
            if (s.type) test_files::WriteFile(dir + "/type", std::string(s.type) + "\n");
            // A battery reports through its status file and the others through online, so the text
            // goes where the type says. Without a type it goes to online.
            const bool battery = s.type && std::string(s.type) == "Battery";
            test_files::WriteFile(dir + (battery ? "/status" : "/online"),
                                  std::string(s.online) + "\n");
        }
        // 7 is a value the function does not give, so finding it again proves that the variable
        // was left untouched.
        int cable = 7, charging = 7;
        devices::readPowerSupplies(cable, charging);
        EXPECT_EQ(cable, c.cable) << c.supplies.size() << " supplies";
        EXPECT_EQ(charging, c.charging) << c.supplies.size() << " supplies";
    }
}

// The process's own open descriptors are matched by path: the event device and tty0 count, while
// ttyS0 does not, despite its similar name, nor does the framebuffer. /dev/touch counts only while
// SDL_MOUSEDEV names it.
TEST_F(LinuxLayer, InputDescriptorsAreTheOpenConsoleAndInputDevicesUnderTheRoot) {
    Fifo("/dev/input/event0");
    Put("/dev/tty0", "");
    Put("/dev/ttyS0", "");
    Put("/dev/touch", "");
    Put("/dev/fb0", "");
    // On Linux, opening a FIFO for both reading and writing succeeds at once, without waiting for
    // another process at the other end.
    const int event = ::open((root.path() + "/dev/input/event0").c_str(), O_RDWR | O_NONBLOCK);
    const int tty = ::open((root.path() + "/dev/tty0").c_str(), O_RDONLY);
    const int serial = ::open((root.path() + "/dev/ttyS0").c_str(), O_RDONLY);
    const int touch = ::open((root.path() + "/dev/touch").c_str(), O_RDONLY);
    const int fb = ::open((root.path() + "/dev/fb0").c_str(), O_RDONLY);
    ASSERT_TRUE(event >= 0 && tty >= 0 && serial >= 0 && touch >= 0 && fb >= 0);

    int fds[8];
    int count = PlatformInputDescriptors(fds, 8);
    std::vector<int> found(fds, fds + count);
    // The order in which descriptors are reported is not relied on, so both sides are put in
    // ascending order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{std::min(event, tty), std::max(event, tty)}));

    {
        // The variable lasts only for this block, so the later counts are again without the touch
        // device.
        ScopedEnv mouse("SDL_MOUSEDEV", "/dev/touch");
        count = PlatformInputDescriptors(fds, 8);
        EXPECT_EQ(count, 3);
        EXPECT_NE(std::find(fds, fds + count, touch), fds + count);
    }
    // Two descriptors match, but no more are stored than there is room for. No room, or a null
    // array, gives 0.
    EXPECT_EQ(PlatformInputDescriptors(fds, 1), 1);
    EXPECT_EQ(PlatformInputDescriptors(fds, 0), 0);
    EXPECT_EQ(PlatformInputDescriptors(nullptr, 8), 0);

    // Found through a root reached by a symbolic link too.
    TempDir links;
    // The kernel reports an open descriptor by its resolved path, while the root is now spelled
    // through a link. Comparing the two as plain text would find nothing, so the root has to be
    // resolved first.
    ASSERT_EQ(symlink(root.path().c_str(), links.file("root").c_str()), 0);
    ScopedEnv linked("VORLA_SYS_ROOT", links.file("root"));
    EXPECT_EQ(PlatformInputDescriptors(fds, 8), 2);

    for (int fd : {event, tty, serial, touch, fb})
        ::close(fd);
    // The open descriptors are looked through again on each call, so closed ones are gone at once.
    EXPECT_EQ(PlatformInputDescriptors(fds, 8), 0);
}
