// The host's hardware: the power-management calls and the device nodes drive
// the simulated device and the device trace; with a device directory the
// requests go to its nodes, and the desktop's /dev is never used.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

#include "fake_clock.h"
#include "host_device.h"
#include "platform.h"
#include "test_files.h"

using test_files::ReadFile;
using test_files::ScopedEnv;
using test_files::TempDir;

namespace {

constexpr unsigned long kBlank = 0x4619;
constexpr unsigned long kKeyLightOn = 0xF0;
constexpr unsigned long kKeyLightOff = 0xF2;
constexpr unsigned long kPulseStart = 0x4004BB01;
constexpr unsigned long kPulseStop = 0xBB02;

bool SameDevice(const host::SimulatedDevice& a, const host::SimulatedDevice& b) {
    return a.brightness == b.brightness && a.lcdSleepSeconds == b.lcdSleepSeconds &&
           a.screenOn == b.screenOn && a.keyLightOn == b.keyLightOn &&
           a.vibrations == b.vibrations && a.lastVibrationMs == b.lastVibrationMs;
}

class PlatformDevices : public ::testing::Test {
protected:
    void SetUp() override {
        host::resetSimulatedDevice();
        fake_clock::reset(1000);
    }
    std::string Trace() const { return ReadFile(tracePath).value_or(""); }

    TempDir dir;
    const std::string tracePath = dir.file("trace");
    ScopedEnv trace{"VORLA_DEVICE_TRACE", tracePath};
    ScopedEnv nodes{"VORLA_DEVICE_DIR", nullptr};
};

// One request as the device object issues it: open, one request, close.
int SwitchNode(const char* path, int flags, unsigned long request, long arg) {
    const int fd = dev::open(path, flags);
    const int result = dev::ioctl(fd, request, arg);
    EXPECT_EQ(dev::close(fd), 0) << path;
    return result;
}

}  // namespace

TEST_F(PlatformDevices, PowerManagementSetsBacklightAndLcdSleepTime) {
    EXPECT_EQ(PM_setupBklightBrightness(100), 0);
    EXPECT_EQ(PM_setupLcdSleepTime(30), 0);
    EXPECT_EQ(PM_setupBklightBrightness(0), 0);
    EXPECT_EQ(PM_setupBklightBrightness(37), 0);
    EXPECT_EQ(PM_setupLcdSleepTime(0), 0);
    EXPECT_EQ(host::simulatedDevice().brightness, 37);
    EXPECT_EQ(host::simulatedDevice().lcdSleepSeconds, 0);
    EXPECT_EQ(Trace(), "backlight 100\nlcd-sleep 30\nbacklight 0\nbacklight 37\nlcd-sleep 0\n");
}

TEST_F(PlatformDevices, SimulatedNodesFollowTheRequests) {
    const host::SimulatedDevice& device = host::simulatedDevice();
    EXPECT_EQ(SwitchNode("/dev/fb0", O_RDONLY, kBlank, 0), 0);
    EXPECT_FALSE(device.screenOn);
    EXPECT_EQ(SwitchNode("/dev/keylight", O_RDONLY | O_NDELAY, kKeyLightOff, 0), 0);
    EXPECT_FALSE(device.keyLightOn);

    const int vibrator = dev::open("/dev/vibrator", O_RDWR);
    int one = 1, zero = 0;
    EXPECT_EQ(dev::ioctl(vibrator, kPulseStart, &one), 0);
    fake_clock::stepWallClock(-30000);  // the pulse is timed on the monotonic clock
    fake_clock::advance(50);
    EXPECT_EQ(device.vibrations, 0) << "a pulse counts when it ends";
    EXPECT_EQ(dev::ioctl(vibrator, kPulseStop, &zero), 0);
    EXPECT_EQ(dev::close(vibrator), 0);
    EXPECT_EQ(device.vibrations, 1);
    EXPECT_EQ(device.lastVibrationMs, 50);

    EXPECT_EQ(SwitchNode("/dev/fb0", O_RDONLY, kBlank, 1), 0);
    EXPECT_EQ(SwitchNode("/dev/keylight", O_RDONLY | O_NDELAY, kKeyLightOn, 0), 0);
    EXPECT_TRUE(device.screenOn);
    EXPECT_TRUE(device.keyLightOn);

    // A stop without a pulse is accepted and records nothing.
    const int again = dev::open("/dev/vibrator", O_RDWR);
    EXPECT_EQ(dev::ioctl(again, kPulseStop, &zero), 0);
    dev::close(again);
    EXPECT_EQ(device.vibrations, 1);

    EXPECT_EQ(Trace(), "screen off\nkeylight off\nvibrate 50\nscreen on\nkeylight on\n");
}

TEST_F(PlatformDevices, UnknownNodesAndRequestsFailAndRecordNothing) {
    const host::SimulatedDevice before = host::simulatedDevice();
    for (const char* path : {"/dev/sda", "/dev/null", "/etc/passwd", "/dev/../dev/fb0", "/dev/",
                             "fb0", "/dev/fb0/", ""}) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_EQ(dev::open(path, O_RDONLY), -1);
        EXPECT_EQ(errno, ENOENT);
    }
    EXPECT_EQ(dev::open(nullptr, O_RDONLY), -1);

    int one = 1, zero = 0, two = 2;
    const struct {
        const char* path;
        unsigned long request;
        long value;
        int* pointer;
        bool pointerForm;
    } requests[] = {
        {"/dev/fb0", 0x4600, 0, nullptr, false},  // another frame-buffer request
        {"/dev/fb0", kBlank, 4, nullptr, false},  // a blanking level the phone does not use
        {"/dev/fb0", kBlank, 0, &zero, true},     // the level passed by address
        {"/dev/fb0", kKeyLightOn, 0, nullptr, false},
        {"/dev/keylight", 0xF1, 0, nullptr, false},
        {"/dev/keylight", kBlank, 1, nullptr, false},
        {"/dev/vibrator", kPulseStart, 1, nullptr, false},  // value instead of address
        {"/dev/vibrator", kPulseStart, 0, &two, true},
        {"/dev/vibrator", kPulseStart, 0, nullptr, true},
        {"/dev/vibrator", kPulseStop, 0, &one, true},
        {"/dev/vibrator", kKeyLightOn, 0, &one, true},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(std::string(r.path) + " request " + std::to_string(r.request));
        const int fd = dev::open(r.path, O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(r.pointerForm ? dev::ioctl(fd, r.request, r.pointer)
                                : dev::ioctl(fd, r.request, r.value),
                  -1);
        EXPECT_EQ(dev::close(fd), 0);
    }
    // A pulse that never started ends nothing either.
    const int vibrator = dev::open("/dev/vibrator", O_RDWR);
    dev::ioctl(vibrator, kPulseStop, &zero);
    dev::close(vibrator);

    EXPECT_TRUE(SameDevice(host::simulatedDevice(), before));
    EXPECT_EQ(ReadFile(tracePath), std::nullopt);
}

TEST_F(PlatformDevices, OnlyDescriptorsFromOpenAreAccepted) {
    const int closed = dev::open("/dev/fb0", O_RDONLY);
    ASSERT_EQ(dev::close(closed), 0);
    for (int fd : {closed, -1, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(fd);
        errno = 0;
        EXPECT_EQ(dev::ioctl(fd, kBlank, 0L), -1);
        EXPECT_EQ(errno, EBADF);
        EXPECT_EQ(dev::close(fd), -1);
    }
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << "standard output stays open";
    EXPECT_TRUE(host::simulatedDevice().screenOn);

    // Closed descriptors are free again: many open/close rounds never run out.
    for (int round = 0; round < 1000; ++round) {
        const int fd = dev::open("/dev/keylight", O_RDONLY);
        ASSERT_GE(fd, 0) << "round " << round;
        ASSERT_EQ(dev::close(fd), 0);
    }
}

TEST_F(PlatformDevices, WithoutATraceFileTheDeviceStillChanges) {
    for (const char* trace : {static_cast<const char*>(nullptr), "", "/nonexistent-dir/trace"}) {
        SCOPED_TRACE(trace ? trace : "(unset)");
        ScopedEnv noTrace("VORLA_DEVICE_TRACE", trace);
        PM_setupBklightBrightness(12);
        EXPECT_EQ(SwitchNode("/dev/fb0", O_RDONLY, kBlank, 0), 0);
        EXPECT_EQ(host::simulatedDevice().brightness, 12);
        EXPECT_FALSE(host::simulatedDevice().screenOn);
        host::resetSimulatedDevice();
    }
    EXPECT_EQ(ReadFile(tracePath), std::nullopt);
}

TEST_F(PlatformDevices, DeviceDirectoryTakesThePlaceOfDev) {
    TempDir nodes;
    for (const char* name : {"fb0", "keylight"})
        test_files::WriteFile(nodes.file(name), "");
    ASSERT_EQ(mkfifo(nodes.file("vibrator").c_str(), 0644), 0);
    ScopedEnv deviceDir("VORLA_DEVICE_DIR", nodes.path());

    for (const char* name : {"fb0", "keylight", "vibrator"}) {
        SCOPED_TRACE(name);
        const int fd = dev::open((std::string("/dev/") + name).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct stat opened {
        }, expected{};
        ASSERT_EQ(fstat(fd, &opened), 0) << "a real descriptor";
        ASSERT_EQ(stat(nodes.file(name).c_str(), &expected), 0);
        EXPECT_EQ(opened.st_ino, expected.st_ino) << "the directory's node was opened";
        int one = 1;
        EXPECT_EQ(dev::ioctl(fd, kBlank, 0L), -1) << "a plain file takes no driver requests";
        EXPECT_EQ(dev::ioctl(fd, kPulseStart, &one), -1);
        EXPECT_EQ(dev::close(fd), 0);
        EXPECT_EQ(dev::close(fd), -1);
    }
    // Nodes the directory does not hold are missing, even where /dev has them.
    for (const char* path : {"/dev/null", "/dev/tty", "/dev/../etc/passwd"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dev::open(path, O_RDONLY), -1);
    }
    EXPECT_TRUE(SameDevice(host::simulatedDevice(), host::SimulatedDevice()));
    EXPECT_EQ(ReadFile(tracePath), std::nullopt);
}
