// The linux layer's input reader on a fake system root, its event devices
// faked (fake_evdev.h): every device found has its line; panels of every kind
// are read, each with its own calibration and pressure threshold; devices
// that come later or come back are picked up through the watch on
// /dev/input, which wakes the program's wait without giving it an event;
// each touch event carries its report's time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "evdev_input.h"
#include "fake_clock.h"
#include "fake_evdev.h"
#include "input_descriptors.h"
#include "test_files.h"
#include "touch_events.h"

using fake_evdev::At;
using fake_evdev::Node;
using test_files::ScopedEnv;
using test_files::TempDir;

namespace {

constexpr int kMax = 1023;
constexpr Uint32 kStartMs = 50000;

int RawX(int x) {
    return x * kMax / (touch::kScreenWidth - 1);
}
int RawY(int y) {
    return y * kMax / (touch::kScreenHeight - 1);
}

std::string Describe(const SDL_Event& event) {
    char text[64];
    if (event.type == SDL_MOUSEMOTION) {
        std::snprintf(text, sizeof text, "motion %d,%d", event.motion.x, event.motion.y);
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        std::snprintf(text, sizeof text, "%s %d,%d",
                      event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", event.button.x,
                      event.button.y);
    } else {
        std::snprintf(text, sizeof text, "event %d", event.type);
    }
    Uint32 ms = 0;
    const bool timed = PlatformEventTime(event, ms);
    return std::string(text) + (timed ? " at " + std::to_string(ms) : "");
}

// Reports of one contact, the protocol's way, each at its time.
std::vector<input_event> ContactA(Uint32 ms, int x, int y) {
    return {At(ms, EV_ABS, ABS_MT_POSITION_X, RawX(x)), At(ms, EV_ABS, ABS_MT_POSITION_Y, RawY(y)),
            At(ms, EV_SYN, SYN_MT_REPORT, 0), At(ms, EV_SYN, SYN_REPORT, 0)};
}
std::vector<input_event> Pressed(Uint32 ms, int x, int y, int pressure) {
    return {At(ms, EV_ABS, ABS_X, RawX(x)), At(ms, EV_ABS, ABS_Y, RawY(y)),
            At(ms, EV_ABS, ABS_PRESSURE, pressure), At(ms, EV_SYN, SYN_REPORT, 0)};
}

class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        linux_layer::CloseInput();
        fake_clock::reset(kStartMs);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Taken();
        MakeDir("/dev");
        MakeDir("/dev/input");
    }
    void TearDown() override {
        linux_layer::CloseInput();
        SDL_Quit();
    }

    void MakeDir(const std::string& path) { mkdir((root.path() + path).c_str(), 0755); }
    std::unique_ptr<Node> Device(const std::string& name,
                                 const fake_evdev::Description& description) {
        return std::make_unique<Node>(root.path() + "/dev/input/" + name, description);
    }
    // The lines that opening or a pump prints.
    std::vector<std::string> Lines(void (*action)()) {
        ::testing::internal::CaptureStderr();
        action();
        std::vector<std::string> lines;
        std::string all = ::testing::internal::GetCapturedStderr();
        for (size_t start = 0; start < all.size();) {
            const size_t end = all.find('\n', start);
            lines.push_back(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        return lines;
    }
    std::vector<std::string> Open() { return Lines(PlatformOpenInput); }
    std::vector<std::string> Pump() { return Lines(PlatformPumpInput); }
    // Every event in SDL's queue, with its report time when it has one.
    static std::vector<std::string> Taken() {
        std::vector<std::string> taken;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0)
            taken.push_back(Describe(event));
        return taken;
    }
    static bool Readable(int fd) {
        pollfd polled{fd, POLLIN, 0};
        return poll(&polled, 1, 0) == 1 && (polled.revents & POLLIN);
    }
    // Where the descriptor leads, under the root.
    std::string Target(int fd) const {
        char target[PATH_MAX] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        const std::string path(target, length > 0 ? static_cast<size_t>(length) : 0);
        return path.compare(0, root.path().size(), root.path()) == 0
                   ? path.substr(root.path().size())
                   : path;
    }
    // The descriptor the reader reads the device at path on (read only; the
    // fake node's own end is open for writing).
    int DescriptorOf(const std::string& path) const {
        for (int fd = 0; fd < 1024; ++fd) {
            const int flags = fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY && Target(fd) == path) return fd;
        }
        return -1;
    }

    TempDir root;
    ScopedEnv sysRoot{"VORLA_SYS_ROOT", root.path()};
    ScopedEnv touchDevices{"VORLA_TOUCH_DEVICES", nullptr};
    ScopedEnv keyboards{"VORLA_KEYBOARDS", nullptr};
    ScopedEnv calibration{"VORLA_TOUCH_CALIBRATION", nullptr};
    ScopedEnv pressure{"VORLA_TOUCH_PRESSURE", nullptr};
};

TEST_F(Reader, EveryDeviceFoundHasItsLineAndEachKindOfPanelIsRead) {
    auto power = Device("event0", fake_evdev::PowerButton("Power Button"));
    auto protocolA = Device("event1", fake_evdev::ProtocolA("mXT224 Touchscreen", kMax));
    auto resistive = Device("event2", fake_evdev::PressurePanel("ADS7846 Touchscreen", kMax, 255));
    auto protocolB = Device("event3", fake_evdev::ProtocolB("Goodix Capacitive TouchScreen", kMax));
    test_files::WriteFile(root.path() + "/dev/input/event4", "");
    test_files::WriteFile(root.path() + "/dev/input/mice", "");
    const std::string ranges = ", x 0-1023 y 0-1023";
    EXPECT_EQ(Open(),
              (std::vector<std::string>{
                  std::string("vorla: input: Power Button (/dev/input/event0): left alone, ") +
                      "no absolute x and y, and no keyboard to take",
                  "vorla: touch: mXT224 Touchscreen (/dev/input/event1): multitouch (protocol A)" +
                      ranges + " calibration none",
                  "vorla: touch: ADS7846 Touchscreen (/dev/input/event2): pressure panel" + ranges +
                      " pressure 0-255 touched above 12.75 calibration none",
                  "vorla: touch: Goodix Capacitive TouchScreen (/dev/input/event3): multitouch " +
                      std::string("(protocol B)") + ranges + " calibration none",
                  std::string("vorla: input: /dev/input/event4: left alone, no event device: ") +
                      "Inappropriate ioctl for device",
              }));
    for (const Node* touch : {protocolA.get(), resistive.get(), protocolB.get()})
        EXPECT_EQ(touch->requests().clockId, CLOCK_MONOTONIC);
    EXPECT_EQ(power->requests().clockId, -1);

    ASSERT_TRUE(protocolA->Send(ContactA(kStartMs - 30, 20, 300)));
    ASSERT_TRUE(resistive->Send(Pressed(kStartMs - 20, 100, 200, 12)));  // not above 12.75
    ASSERT_TRUE(resistive->Send(Pressed(kStartMs - 10, 100, 200, 13)));
    EXPECT_EQ(Pump(), std::vector<std::string>{});
    EXPECT_EQ(Taken(), (std::vector<std::string>{"down 20,300 at 49970", "down 100,200 at 49990"}));
}

TEST_F(Reader, CalibrationAndPressureAreTakenPerDeviceByName) {
    ScopedEnv calibrated("VORLA_TOUCH_CALIBRATION", "swap-xy; Panel = B=invert-x");
    ScopedEnv pressed("VORLA_TOUCH_PRESSURE", "Panel = B=100;50%");
    auto a = Device("event0", fake_evdev::PressurePanel("Panel A", kMax, 1000));
    auto b = Device("event1", fake_evdev::PressurePanel("Panel = B", kMax, 1000));
    const std::vector<std::string> lines = Open();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "vorla: touch: Panel A (/dev/input/event0): pressure panel, x 0-1023 y 0-1023 "
              "pressure 0-1000 touched above 500 calibration swap-xy");
    EXPECT_EQ(lines[1],
              "vorla: touch: Panel = B (/dev/input/event1): pressure panel, x 0-1023 y 0-1023 "
              "pressure 0-1000 touched above 100 calibration invert-x");
    // The panels' corner of raw (0, max): swapped, and mirrored.
    ASSERT_TRUE(a->Send(Pressed(kStartMs, 0, 319, 400)));  // not above 500
    ASSERT_TRUE(b->Send(Pressed(kStartMs, 0, 319, 101)));
    Pump();
    ASSERT_TRUE(a->Send(Pressed(kStartMs, 0, 319, 501)));
    Pump();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"down 239,319 at 50000", "down 239,0 at 50000"}));
}

TEST_F(Reader, ASettingNotUnderstoodIsReportedAndTheDefaultUsed) {
    ScopedEnv calibrated("VORLA_TOUCH_CALIBRATION", "Panel=rotate");
    ScopedEnv pressed("VORLA_TOUCH_PRESSURE", "Panel=150%");
    auto a = Device("event0", fake_evdev::PressurePanel("Panel", kMax, 200));
    EXPECT_EQ(Open(), (std::vector<std::string>{
                          "vorla: touch: calibration \"Panel=rotate\" not understood, none used",
                          "vorla: touch: pressure \"Panel=150%\" not understood, 5% used",
                          "vorla: touch: Panel (/dev/input/event0): pressure panel, x 0-1023 y "
                          "0-1023 pressure 0-200 touched above 10 calibration none"}));
}

// The times: each event the report's, on the program's clock; none for a
// device that cannot report on it, for a report ahead of the clock, and for
// the release of a device that went away.
TEST_F(Reader, EachTouchEventCarriesItsReportsTime) {
    fake_evdev::Description oldKernel = fake_evdev::ProtocolA("Old Panel", kMax);
    oldKernel.clockRefused = true;
    auto timed = Device("event0", fake_evdev::ProtocolA("Panel", kMax));
    auto untimed = Device("event1", oldKernel);
    const std::vector<std::string> lines = Open();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "vorla: touch: Old Panel (/dev/input/event1): multitouch (protocol A), x 0-1023 y "
              "0-1023 calibration none, no report times");
    ASSERT_TRUE(timed->Send(ContactA(kStartMs - 80, 10, 10)));
    ASSERT_TRUE(timed->Send(ContactA(kStartMs - 60, 30, 10)));
    ASSERT_TRUE(timed->Send(ContactA(kStartMs + 5, 40, 10)));  // ahead of the clock
    ASSERT_TRUE(untimed->Send(ContactA(kStartMs - 50, 200, 200)));
    Pump();
    // A motion alike one the reader gave, queued by someone else.
    SDL_Event own{};
    own.motion.type = SDL_MOUSEMOTION;
    own.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
    own.motion.x = 30;
    own.motion.y = 10;
    own.motion.xrel = 20;
    ASSERT_EQ(SDL_PushEvent(&own), 0);
    fake_clock::advance(100);
    ASSERT_TRUE(timed->Send(ContactA(kStartMs + 90, 50, 10)));
    timed->Remove();
    Pump();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"down 10,10 at 49920", "motion 30,10 at 49940",
                                                 "motion 40,10", "down 200,200", "motion 30,10",
                                                 "motion 50,10 at 50090", "up 50,10"}));
}

// SDL's queue full: the reader keeps what it read and gives it in order, with
// its times, once there is room; what SDL queued itself has no time.
TEST_F(Reader, EventsWaitForRoomInAFullQueueWithTheirTimes) {
    auto panel = Device("event0", fake_evdev::ProtocolA("Panel", kMax));
    Open();
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    int queued = 0;
    while (SDL_PushEvent(&user) == 0)
        ++queued;
    ASSERT_GT(queued, 0);
    ASSERT_TRUE(panel->Send(ContactA(kStartMs - 3, 10, 10)));
    ASSERT_TRUE(panel->Send(ContactA(kStartMs - 2, 20, 10)));
    Pump();
    SDL_Event event;
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS), 1);
    EXPECT_EQ(Describe(event), "event " + std::to_string(SDL_USEREVENT));
    Pump();  // room for one
    ASSERT_TRUE(panel->Send(ContactA(kStartMs - 1, 30, 10)));
    std::vector<std::string> taken = Taken();
    ASSERT_EQ(taken.size(), static_cast<size_t>(queued));
    EXPECT_EQ(taken.back(), "down 10,10 at 49997");
    Pump();
    Pump();
    EXPECT_EQ(Taken(),
              (std::vector<std::string>{"motion 20,10 at 49998", "motion 30,10 at 49999"}));
}

// Devices that come after the start, go and come back: picked up through the
// watch, which wakes the wait (the set's descriptor is among the input
// descriptors) without an event; a device that comes back reads on the
// descriptor number of the one gone.
TEST_F(Reader, DevicesThatComeOrComeBackArePickedUp) {
    EXPECT_EQ(Open(), std::vector<std::string>{"vorla: touch: none"});
    const int set = linux_layer::InputSetDescriptor();
    ASSERT_GE(set, 0);
    int fds[8];
    const int count = PlatformInputDescriptors(fds, 8);
    ASSERT_GE(count, 1);
    EXPECT_EQ(fds[0], set);
    EXPECT_FALSE(Readable(set));

    auto panel = Device("event3", fake_evdev::ProtocolA("Resuming Panel", kMax));
    EXPECT_TRUE(Readable(set)) << "the watch wakes the wait";
    EXPECT_EQ(Pump(), (std::vector<std::string>{
                          "vorla: touch: Resuming Panel (/dev/input/event3): multitouch (protocol "
                          "A), x 0-1023 y 0-1023 calibration none"}));
    EXPECT_EQ(Taken(), std::vector<std::string>{}) << "a device coming is no user activity";
    EXPECT_FALSE(Readable(set));
    const int number = DescriptorOf("/dev/input/event3");
    ASSERT_GE(number, 0);

    ASSERT_TRUE(panel->Send(ContactA(kStartMs, 60, 70)));
    EXPECT_TRUE(Readable(set)) << "a new device's reports wake the wait";
    Pump();
    EXPECT_EQ(Taken(), std::vector<std::string>{"down 60,70 at 50000"});

    panel->Remove();
    EXPECT_TRUE(Readable(set));
    EXPECT_EQ(Pump(), std::vector<std::string>{
                          "vorla: touch: Resuming Panel (/dev/input/event3): went away"});
    EXPECT_EQ(Taken(), std::vector<std::string>{"up 60,70"});
    EXPECT_EQ(Target(number).rfind("anon_inode:", 0), 0u)
        << "the stand-in holds the number, not " << Target(number);
    EXPECT_FALSE(Readable(number));
    EXPECT_FALSE(Readable(set));

    // It comes back under another name, as a controller reset on resume does.
    panel = Device("event5", fake_evdev::ProtocolA("Resuming Panel", kMax));
    EXPECT_EQ(Pump().size(), 1u);
    EXPECT_EQ(Target(number), "/dev/input/event5") << "it takes the stand-in's number";
    ASSERT_TRUE(panel->Send(ContactA(kStartMs, 80, 90)));
    EXPECT_TRUE(Readable(number));
    Pump();
    EXPECT_EQ(Taken(), std::vector<std::string>{"down 80,90 at 50000"});
}

TEST_F(Reader, AnInputDirectoryThatComesLaterIsWatchedWhenItComes) {
    rmdir((root.path() + "/dev/input").c_str());
    EXPECT_EQ(Open(), std::vector<std::string>{"vorla: touch: none"});
    const int set = linux_layer::InputSetDescriptor();
    MakeDir("/dev/input");
    auto panel = Device("event0", fake_evdev::TouchScreen("Late Panel", kMax));
    EXPECT_TRUE(Readable(set));
    EXPECT_EQ(Pump(), (std::vector<std::string>{
                          "vorla: touch: Late Panel (/dev/input/event0): touch screen, x 0-1023 y "
                          "0-1023 calibration none"}));
    auto second = Device("event1", fake_evdev::PowerButton("Power Button"));
    EXPECT_EQ(Pump().size(), 1u) << "the input directory itself is watched now";
}

// Root opens any node: for the test it reads as an ordinary user.
class AsUser {
public:
    AsUser() : root_(geteuid() == 0) {
        if (root_) {
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~AsUser() {
        if (root_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;

private:
    bool root_;
};

// A node the program may not open yet (its permissions set just after it
// comes): one line, and it is read once its permissions change.
TEST_F(Reader, ANodeThatCannotBeOpenedYetIsTakenWhenItsPermissionsChange) {
    Open();
    const std::string path = root.path() + "/dev/input/event0";
    Node panel(path, fake_evdev::ProtocolA("Panel", kMax));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    {
        // The creation and the change are seen in one look.
        AsUser user;
        EXPECT_EQ(Pump(), std::vector<std::string>{
                              "vorla: input: /dev/input/event0: cannot be opened: Permission "
                              "denied"});
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    AsUser user;
    EXPECT_EQ(Pump(), (std::vector<std::string>{
                          "vorla: touch: Panel (/dev/input/event0): multitouch (protocol A), x "
                          "0-1023 y 0-1023 calibration none"}));
}

TEST_F(Reader, NamedDevicesAloneAreReadAndOthersSaySo) {
    ScopedEnv named("VORLA_TOUCH_DEVICES", "/dev/input/event1:/dev/input/event0");
    ScopedEnv noKeyboards("VORLA_KEYBOARDS", "none");
    auto power = Device("event0", fake_evdev::PowerButton("Power Button"));
    auto panel = Device("event1", fake_evdev::ProtocolA("Panel", kMax));
    auto other = Device("event2", fake_evdev::ProtocolA("Other Panel", kMax));
    EXPECT_EQ(Open(), (std::vector<std::string>{
                          "vorla: input: Power Button (/dev/input/event0): left alone, named as "
                          "touch, but no absolute x and y",
                          "vorla: touch: Panel (/dev/input/event1): multitouch (protocol A), x "
                          "0-1023 y 0-1023 calibration none",
                          "vorla: input: Other Panel (/dev/input/event2): left alone, not named in "
                          "VORLA_TOUCH_DEVICES or VORLA_KEYBOARDS"}));
}

}  // namespace
