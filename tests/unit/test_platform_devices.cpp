// The host's hardware: the device requests drive the simulated device and the
// device trace; with a device directory the screen, key light and vibrator
// requests go to its nodes, and the desktop's /dev is never used; the
// last-gasp restore writes the orderly restore's lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "fake_clock.h"
#include "host_device.h"
#include "platform.h"
#include "test_files.h"
#include "vibration_pulse.h"

using test_files::ReadFile;
using test_files::ScopedEnv;
using test_files::TempDir;

namespace {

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

}  // namespace

TEST_F(PlatformDevices, BacklightAndLcdSleepTimeReachTheDevice) {
    devices::setBacklight(100);
    devices::setLcdSleepTime(30);
    devices::setBacklight(0);
    devices::setBacklight(37);
    devices::setLcdSleepTime(0);
    EXPECT_EQ(host::simulatedDevice().brightness, 37);
    EXPECT_EQ(host::simulatedDevice().lcdSleepSeconds, 0);
    EXPECT_EQ(Trace(), "backlight 100\nlcd-sleep 30\nbacklight 0\nbacklight 37\nlcd-sleep 0\n");
}

TEST_F(PlatformDevices, SimulatedSwitchesAndPulsesFollowTheRequests) {
    const host::SimulatedDevice& device = host::simulatedDevice();
    devices::setScreen(false);
    EXPECT_FALSE(device.screenOn);
    devices::setKeyLight(false);
    EXPECT_FALSE(device.keyLightOn);

    devices::startVibration();
    fake_clock::stepWallClock(-30000);  // the pulse is timed on the monotonic clock
    fake_clock::advance(50);
    EXPECT_EQ(device.vibrations, 0) << "a pulse counts when it ends";
    devices::stopVibration();
    EXPECT_EQ(device.vibrations, 1);
    EXPECT_EQ(device.lastVibrationMs, 50);

    devices::setScreen(true);
    devices::setKeyLight(true);
    EXPECT_TRUE(device.screenOn);
    EXPECT_TRUE(device.keyLightOn);

    devices::stopVibration();  // a stop without a pulse records nothing
    EXPECT_EQ(device.vibrations, 1);

    EXPECT_EQ(Trace(), "screen off\nkeylight off\nvibrate 50\nscreen on\nkeylight on\n");
}

TEST_F(PlatformDevices, WithoutATraceFileTheDeviceStillChanges) {
    for (const char* trace : {static_cast<const char*>(nullptr), "", "/nonexistent-dir/trace"}) {
        SCOPED_TRACE(trace ? trace : "(unset)");
        ScopedEnv noTrace("VORLA_DEVICE_TRACE", trace);
        devices::setBacklight(12);
        devices::setScreen(false);
        EXPECT_EQ(host::simulatedDevice().brightness, 12);
        EXPECT_FALSE(host::simulatedDevice().screenOn);
        host::resetSimulatedDevice();
    }
    EXPECT_EQ(ReadFile(tracePath), std::nullopt);
}

// The device directory's nodes take the phone drivers' requests; what they
// refuse (a plain file, a FIFO take no driver request) or what is missing
// changes nothing and writes no line, and /dev is never used instead.
TEST_F(PlatformDevices, DeviceDirectoryNodesAnswerForThemselves) {
    const std::function<void()> requests[] = {
        [] { devices::setScreen(false); },   [] { devices::setScreen(true); },
        [] { devices::setKeyLight(false); }, [] { VibrationPulse(50); },
        [] { devices::stopVibration(); },
    };
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "plain nodes" : "no nodes");
        TempDir nodes;
        if (present) {
            for (const char* name : {"fb0", "keylight"})
                test_files::WriteFile(nodes.file(name), "");
            ASSERT_EQ(mkfifo(nodes.file("vibrator").c_str(), 0644), 0);
        }
        ScopedEnv deviceDir("VORLA_DEVICE_DIR", nodes.path());
        for (const auto& request : requests)
            request();
        EXPECT_TRUE(SameDevice(host::simulatedDevice(), host::SimulatedDevice()));
        if (present) {
            EXPECT_EQ(ReadFile(nodes.file("fb0")), "") << "nodes are never written";
        }
    }
    EXPECT_EQ(ReadFile(tracePath), std::nullopt);
}

// The restore a crash makes writes what the orderly one would, with the
// values prepared before, whatever happened since.
TEST_F(PlatformDevices, TheLastGaspWritesTheOrderlyRestoresLines) {
    const struct {
        const char* name;
        const char* deviceDir;
        const char* expected;
    } cases[] = {
        {"simulated", nullptr, "screen on\nlcd-sleep 45\nbacklight 70\n"},
        // A node that refuses the screen's request leaves its line out, as a
        // refused request does.
        {"refusing framebuffer", "nodes", "lcd-sleep 45\nbacklight 70\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(tracePath.c_str());
        TempDir nodes;
        test_files::WriteFile(nodes.file("fb0"), "");
        ScopedEnv deviceDir("VORLA_DEVICE_DIR", c.deviceDir ? nodes.path().c_str() : nullptr);
        devices::prepareRestore(70, 45);
        devices::setBacklight(0);
        devices::setScreen(false);
        std::remove(tracePath.c_str());
        devices::restoreFromSignal();
        EXPECT_EQ(Trace(), c.expected);
    }
    // Prepared without a trace, it writes none, even once one is named.
    {
        ScopedEnv noTrace("VORLA_DEVICE_TRACE", nullptr);
        devices::prepareRestore(70, 45);
    }
    std::remove(tracePath.c_str());
    devices::restoreFromSignal();
    EXPECT_EQ(ReadFile(tracePath), std::nullopt);
}
