// The linux layer against fake device trees: every path lies under a
// temporary system root, so no test reaches this machine's devices.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "linux_devices.h"
#include "phone_nodes.h"
#include "platform.h"
#include "test_files.h"

using test_files::ReadFile;
using test_files::ScopedEnv;
using test_files::TempDir;

namespace {

constexpr unsigned long kBlank = phone::kFrameBufferBlank;
using phone::kKeyLightOff;
using phone::kKeyLightOn;
constexpr unsigned long kPulseStart = phone::kVibratorStart;
constexpr unsigned long kPulseStop = phone::kVibratorStop;

// A fake system root with the environment pointing at it and every device
// name variable unset.
class LinuxLayer : public ::testing::Test {
protected:
    void SetUp() override {
        linux_layer::forgetBacklight();
        fake_clock::reset(1000);
    }
    void TearDown() override { linux_layer::forgetBacklight(); }

    // Writes a file under the root, making its directories.
    void Put(const std::string& path, const std::string& text) {
        MakeDirs(path.substr(0, path.rfind('/')));
        test_files::WriteFile(root.path() + path, text);
    }
    void MakeDirs(const std::string& path) {
        for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            mkdir((root.path() + path.substr(0, slash)).c_str(), 0755);
            if (slash == std::string::npos) break;
        }
    }
    void Fifo(const std::string& path) {
        MakeDirs(path.substr(0, path.rfind('/')));
        ASSERT_EQ(mkfifo((root.path() + path).c_str(), 0644), 0) << path;
    }
    std::string Text(const std::string& path) const {
        return ReadFile(root.path() + path).value_or("(missing)");
    }
    std::string Trace() const { return ReadFile(tracePath).value_or(""); }
    void Backlight(const std::string& name, int max, const std::string& brightness) {
        Put("/sys/class/backlight/" + name + "/max_brightness", std::to_string(max) + "\n");
        Put("/sys/class/backlight/" + name + "/brightness", brightness);
    }
    void Led(const std::string& name, int max) {
        Put("/sys/class/leds/" + name + "/max_brightness", std::to_string(max) + "\n");
        Put("/sys/class/leds/" + name + "/brightness", "0\n");
    }
    int PhoneLevel() {
        int value = -1;
        EXPECT_EQ(SETUP_Utility().getBackLightValue(value), 0);
        return value;
    }

    TempDir root;
    TempDir traceDir;
    const std::string tracePath = traceDir.file("trace");
    ScopedEnv sysRoot{"VORLA_SYS_ROOT", root.path()};
    ScopedEnv trace{"VORLA_DEVICE_TRACE", tracePath};
    ScopedEnv backlightName{"VORLA_BACKLIGHT_DEVICE", nullptr};
    ScopedEnv keyLightName{"VORLA_KEYLIGHT_LED", nullptr};
    ScopedEnv vibratorLed{"VORLA_VIBRATOR_LED", nullptr};
    ScopedEnv vibratorInput{"VORLA_VIBRATOR_INPUT", nullptr};
    ScopedEnv console{"VORLA_CONSOLE", nullptr};
    ScopedEnv fbdev{"SDL_FBDEV", nullptr};
    ScopedEnv mousedev{"SDL_MOUSEDEV", nullptr};
};

// One request as the device object issues it: open, one request, close.
int SwitchNode(const char* path, unsigned long request, long arg) {
    const int fd = dev::open(path, O_RDONLY);
    if (fd < 0) return -2;
    const int result = dev::ioctl(fd, request, arg);
    EXPECT_EQ(dev::close(fd), 0) << path;
    return result;
}

// One vibrator pulse of ms as the device object gives it.
int Pulse(int ms) {
    const int fd = dev::open("/dev/vibrator", O_RDWR);
    if (fd < 0) return -2;
    int one = 1, zero = 0;
    const int started = dev::ioctl(fd, kPulseStart, &one);
    fake_clock::advance(static_cast<Uint32>(ms));
    const int stopped = dev::ioctl(fd, kPulseStop, &zero);
    EXPECT_EQ(dev::close(fd), 0);
    return (started == 0 && stopped == 0) ? 0 : -1;
}

}  // namespace

TEST_F(LinuxLayer, BacklightLevelsAreScaledToTheDeviceAndThePhoneLevelIsWrittenBackExactly) {
    Backlight("panel", 255, "200\n");
    EXPECT_EQ(PhoneLevel(), 78);
    const struct {
        int level;
        const char* written;
    } cases[] = {{78, "200"}, {0, "0"},  {100, "255"}, {50, "128"},
                 {10, "26"},  {-3, "0"}, {250, "255"}};
    std::string expectedTrace;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(PM_setupBklightBrightness(c.level), 0);
        EXPECT_EQ(Text("/sys/class/backlight/panel/brightness"), std::string(c.written) + "\n");
        expectedTrace += std::string("backlight ") + c.written + "\n";
    }
    EXPECT_EQ(Trace(), expectedTrace);
}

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
        linux_layer::forgetBacklight();
        Backlight("panel", c.max, c.brightness);
        EXPECT_EQ(PhoneLevel(), c.level);
        PM_setupBklightBrightness(c.level);
        EXPECT_EQ(Text("/sys/class/backlight/panel/brightness"), c.set);
    }
}

TEST_F(LinuxLayer, TheFirstBacklightIsUsedUnlessTheEnvironmentNamesOne) {
    Backlight("acpi_video0", 10, "5\n");
    Backlight("intel_backlight", 1000, "500\n");
    EXPECT_EQ(PhoneLevel(), 50);
    PM_setupBklightBrightness(100);
    EXPECT_EQ(Text("/sys/class/backlight/acpi_video0/brightness"), "10\n");

    linux_layer::forgetBacklight();
    ScopedEnv named("VORLA_BACKLIGHT_DEVICE", "intel_backlight");
    PM_setupBklightBrightness(100);
    EXPECT_EQ(Text("/sys/class/backlight/intel_backlight/brightness"), "1000\n");
}

TEST_F(LinuxLayer, WithoutAUsableBacklightNothingIsWrittenAndThePhoneLevelIsFull) {
    Backlight("panel", 255, "200\n");
    const struct {
        const char* name;  // VORLA_BACKLIGHT_DEVICE
        bool brokenMax;
    } cases[] = {{"missing", false}, {"../backlight/panel", false}, {"..", false}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "max_brightness 0");
        linux_layer::forgetBacklight();
        ScopedEnv named("VORLA_BACKLIGHT_DEVICE", c.name);
        if (c.brokenMax) Put("/sys/class/backlight/panel/max_brightness", "0\n");
        EXPECT_EQ(PhoneLevel(), 100);
        EXPECT_EQ(PM_setupBklightBrightness(40), -1);
    }
    EXPECT_EQ(Text("/sys/class/backlight/panel/brightness"), "200\n");
    EXPECT_EQ(Trace(), "");
}

TEST_F(LinuxLayer, ARefusedBacklightWriteIsSurvivedAndTraced) {
    // Tests may run as root, who may write a read-only file: a directory and
    // a FIFO without a reader refuse a write whoever asks.
    Put("/sys/class/backlight/a/max_brightness", "100\n");
    MakeDirs("/sys/class/backlight/a/brightness");
    EXPECT_EQ(PhoneLevel(), 100);
    EXPECT_EQ(PM_setupBklightBrightness(0), -1);
    EXPECT_EQ(Trace(), "backlight 0 failed\n");

    linux_layer::forgetBacklight();
    ScopedEnv named("VORLA_BACKLIGHT_DEVICE", "b");
    Put("/sys/class/backlight/b/max_brightness", "100\n");
    Fifo("/sys/class/backlight/b/brightness");
    EXPECT_EQ(PhoneLevel(), 100) << "an unreadable level counts as the maximum";
    EXPECT_EQ(PM_setupBklightBrightness(30), -1);
    EXPECT_EQ(Trace(), "backlight 0 failed\nbacklight 30 failed\n");
}

TEST_F(LinuxLayer, ScreenSwitchesSendTheKernelsBlankingValues) {
    // A plain file takes no FBIOBLANK: the trace still shows what was sent.
    Put("/dev/fb0", "");
    EXPECT_EQ(SwitchNode("/dev/fb0", kBlank, 1), -1);
    EXPECT_EQ(SwitchNode("/dev/fb0", kBlank, 0), -1);
    EXPECT_EQ(Trace(), "fbblank 0 failed\nfbblank 4 failed\n");
    EXPECT_EQ(Text("/dev/fb0"), "") << "the framebuffer is never written";

    ScopedEnv other("SDL_FBDEV", "/dev/fb1");
    EXPECT_EQ(dev::open("/dev/fb0", O_RDONLY), -1) << "SDL's framebuffer, not fb0";
    Put("/dev/fb1", "");
    EXPECT_EQ(SwitchNode("/dev/fb0", kBlank, 0), -1);
    EXPECT_EQ(Trace(), "fbblank 0 failed\nfbblank 4 failed\nfbblank 4 failed\n");
}

TEST_F(LinuxLayer, OnlyThePhonesRequestsAndDescriptorsAreAccepted) {
    Put("/dev/fb0", "");
    Led("kbd_backlight", 1);
    const int fb = dev::open("/dev/fb0", O_RDONLY);
    ASSERT_GE(fb, 0);
    errno = 0;
    EXPECT_EQ(dev::ioctl(fb, kBlank, 2L), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(dev::ioctl(fb, kKeyLightOn, 0L), -1);
    EXPECT_EQ(dev::close(fb), 0);
    for (int fd : {fb, -1, STDOUT_FILENO}) {
        SCOPED_TRACE(fd);
        errno = 0;
        EXPECT_EQ(dev::ioctl(fd, kBlank, 0L), -1);
        EXPECT_EQ(errno, EBADF);
        EXPECT_EQ(dev::close(fd), -1);
    }
    for (const char* path : {"/dev/null", "/dev/tty0", "/dev/../dev/fb0", "fb0", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dev::open(path, O_RDONLY), -1);
    }
    for (int round = 0; round < 100; ++round) {
        const int fd = dev::open("/dev/keylight", O_RDONLY);
        ASSERT_GE(fd, 0) << "round " << round;
        ASSERT_EQ(dev::close(fd), 0);
    }
    EXPECT_EQ(Trace(), "");
}

TEST_F(LinuxLayer, KeyLightIsAnLedFoundByItsNameOrNamedByTheEnvironment) {
    Led("input3::capslock", 1);
    Led("tm2-touchkey::kbd_backlight", 255);
    EXPECT_EQ(SwitchNode("/dev/keylight", kKeyLightOn, 0), 0);
    EXPECT_EQ(Text("/sys/class/leds/tm2-touchkey::kbd_backlight/brightness"), "255\n");
    EXPECT_EQ(SwitchNode("/dev/keylight", kKeyLightOff, 0), 0);
    EXPECT_EQ(Text("/sys/class/leds/tm2-touchkey::kbd_backlight/brightness"), "0\n");
    EXPECT_EQ(Text("/sys/class/leds/input3::capslock/brightness"), "0\n");
    EXPECT_EQ(Trace(), "keylight 255\nkeylight 0\n");

    ScopedEnv named("VORLA_KEYLIGHT_LED", "input3::capslock");
    EXPECT_EQ(SwitchNode("/dev/keylight", kKeyLightOn, 0), 0);
    EXPECT_EQ(Text("/sys/class/leds/input3::capslock/brightness"), "1\n");
}

TEST_F(LinuxLayer, WithoutAKeyLightNothingHappens) {
    Led("input3::capslock", 1);
    Led("green:status", 1);
    EXPECT_EQ(dev::open("/dev/keylight", O_RDONLY), -1);
    ScopedEnv named("VORLA_KEYLIGHT_LED", "missing");
    EXPECT_EQ(dev::open("/dev/keylight", O_RDONLY), -1);
    EXPECT_EQ(Text("/sys/class/leds/input3::capslock/brightness"), "0\n");
    EXPECT_EQ(Trace(), "");
}

TEST_F(LinuxLayer, VibratorLedGivesOnePulseThroughTheTransientTrigger) {
    const std::string led = "/sys/class/leds/vibrator/";
    Led("vibrator", 1);
    for (const char* name : {"trigger", "duration", "state", "activate"})
        Put(led + name, "");
    const int fd = dev::open("/dev/vibrator", O_RDWR);
    ASSERT_GE(fd, 0);
    int one = 1, zero = 0;
    EXPECT_EQ(dev::ioctl(fd, kPulseStart, &one), 0);
    EXPECT_EQ(Text(led + "trigger"), "transient");
    EXPECT_EQ(Text(led + "state"), "1\n");
    EXPECT_EQ(Text(led + "activate"), "1\n");
    EXPECT_EQ(Text(led + "duration"), "1000\n") << "the device ends a pulse the program cannot";
    fake_clock::advance(50);
    EXPECT_EQ(dev::ioctl(fd, kPulseStop, &zero), 0);
    EXPECT_EQ(Text(led + "activate"), "0\n");
    EXPECT_EQ(dev::close(fd), 0);
    EXPECT_EQ(Trace(), "vibrate 50\n");
}

TEST_F(LinuxLayer, AVibratorThatRefusesThePulseIsSurvived) {
    Led("vibrator", 1);  // no transient trigger: its files are missing
    EXPECT_EQ(Pulse(50), -1);
    EXPECT_EQ(Trace(), "vibrate 50 failed\n");
}

TEST_F(LinuxLayer, WithoutAVibratorNothingHappens) {
    // Input devices without force feedback (plain files, a FIFO) are passed by.
    Put("/dev/input/event0", "");
    Fifo("/dev/input/event1");
    Led("input3::capslock", 1);
    EXPECT_EQ(dev::open("/dev/vibrator", O_RDWR), -1);
    ScopedEnv named("VORLA_VIBRATOR_INPUT", "/dev/input/event1");
    EXPECT_EQ(dev::open("/dev/vibrator", O_RDWR), -1);
    EXPECT_EQ(Text("/dev/input/event0"), "");
    EXPECT_EQ(Trace(), "");
}

TEST_F(LinuxLayer, LcdSleepTimeIsTheConsolesBlankingTimeoutInWholeMinutes) {
    Put("/dev/tty0", "");
    const struct {
        int seconds;
        int minutes;
    } cases[] = {{30, 1}, {0, 0}, {60, 1}, {61, 2}, {3600, 60}, {86400, 60}, {-5, 0}};
    std::string sequences, traced;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(PM_setupLcdSleepTime(c.seconds), 0);
        sequences += "\033[9;" + std::to_string(c.minutes) + "]";
        traced += "blank-timeout " + std::to_string(c.minutes) + "\n";
    }
    EXPECT_EQ(Text("/dev/tty0"), sequences);
    EXPECT_EQ(Trace(), traced);

    ScopedEnv other("VORLA_CONSOLE", "/dev/tty3");
    EXPECT_EQ(PM_setupLcdSleepTime(30), -1) << "no such console";
    Put("/dev/tty3", "");
    EXPECT_EQ(PM_setupLcdSleepTime(120), 0);
    EXPECT_EQ(Text("/dev/tty3"), "\033[9;2]");
    EXPECT_EQ(Text("/dev/tty0"), sequences);
}

TEST_F(LinuxLayer, PowerSuppliesGiveCableAndChargingWithoutTheUsbStatusFile) {
    EXPECT_EQ(std::string(platform::usbStatusPath()), root.path() + "/proc/usbd-switch");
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
        ScopedEnv freshRoot("VORLA_SYS_ROOT", fresh.path());
        for (const Supply& s : c.supplies) {
            const std::string dir = fresh.path() + "/sys/class/power_supply/" + s.name;
            ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
            if (s.type) test_files::WriteFile(dir + "/type", std::string(s.type) + "\n");
            const bool battery = s.type && std::string(s.type) == "Battery";
            test_files::WriteFile(dir + (battery ? "/status" : "/online"),
                                  std::string(s.online) + "\n");
        }
        int cable = 7, charging = 7;
        platform::readPowerSupplies(cable, charging);
        EXPECT_EQ(cable, c.cable) << c.supplies.size() << " supplies";
        EXPECT_EQ(charging, c.charging) << c.supplies.size() << " supplies";
    }
}

TEST_F(LinuxLayer, InputDescriptorsAreTheOpenConsoleAndInputDevicesUnderTheRoot) {
    Fifo("/dev/input/event0");
    Put("/dev/tty0", "");
    Put("/dev/ttyS0", "");
    Put("/dev/touch", "");
    Put("/dev/fb0", "");
    const int event = ::open((root.path() + "/dev/input/event0").c_str(), O_RDWR | O_NONBLOCK);
    const int tty = ::open((root.path() + "/dev/tty0").c_str(), O_RDONLY);
    const int serial = ::open((root.path() + "/dev/ttyS0").c_str(), O_RDONLY);
    const int touch = ::open((root.path() + "/dev/touch").c_str(), O_RDONLY);
    const int fb = ::open((root.path() + "/dev/fb0").c_str(), O_RDONLY);
    ASSERT_TRUE(event >= 0 && tty >= 0 && serial >= 0 && touch >= 0 && fb >= 0);

    int fds[8];
    int count = PlatformInputDescriptors(fds, 8);
    std::vector<int> found(fds, fds + count);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{std::min(event, tty), std::max(event, tty)}));

    {
        ScopedEnv mouse("SDL_MOUSEDEV", "/dev/touch");
        count = PlatformInputDescriptors(fds, 8);
        EXPECT_EQ(count, 3);
        EXPECT_NE(std::find(fds, fds + count, touch), fds + count);
    }
    EXPECT_EQ(PlatformInputDescriptors(fds, 1), 1);
    EXPECT_EQ(PlatformInputDescriptors(fds, 0), 0);
    EXPECT_EQ(PlatformInputDescriptors(nullptr, 8), 0);

    // Found through a root reached by a symbolic link too.
    TempDir links;
    ASSERT_EQ(symlink(root.path().c_str(), links.file("root").c_str()), 0);
    ScopedEnv linked("VORLA_SYS_ROOT", links.file("root"));
    EXPECT_EQ(PlatformInputDescriptors(fds, 8), 2);

    for (int fd : {event, tty, serial, touch, fb})
        ::close(fd);
    EXPECT_EQ(PlatformInputDescriptors(fds, 8), 0);
}
