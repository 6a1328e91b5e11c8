// The vibrator: an LED class vibrator through the transient trigger, or else
// an input device with force feedback through a rumble effect. The pulse
// lasts from its start to its stop; the device itself ends it after
// kMaxPulseMs should the program die in between.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "data_file.h"
#include "device_trace.h"
#include "devices.h"
#include "linux_devices.h"
#include "platform_paths.h"
#include "sysfs.h"

namespace {

constexpr int kMaxPulseMs = 1000;
constexpr int kEventNodes = 32;
// A trigger file lists every trigger the kernel has, the chosen one in [].
constexpr size_t kMaxTriggerListBytes = 8192;

int OpenInput(const std::string& path) {
    // Playing an effect is a write to this descriptor, so read access alone would not do.
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

bool HasRumble(int fd) {
    constexpr size_t kBitsPerLong = 8 * sizeof(unsigned long);
    // One bit per effect code, rounded up to whole longs: with 64-bit longs and FF_MAX at 127 that
    // is 127 / 64 + 1 = 2 longs, and FF_RUMBLE, 80, is bit 16 of the second.
    unsigned long bits[FF_MAX / kBitsPerLong + 1] = {};
    if (::ioctl(fd, EVIOCGBIT(EV_FF, sizeof bits), bits) < 0) return false;
    return (bits[FF_RUMBLE / kBitsPerLong] >> (FF_RUMBLE % kBitsPerLong)) & 1;
}

bool IsRumbleDevice(const std::string& path) {
    const int fd = OpenInput(path);
    if (fd < 0) return false;
    const bool rumble = HasRumble(fd);
    ::close(fd);
    return rumble;
}

// The pulse running now: the rumble device stays open while it plays (its
// effect goes with the descriptor).
struct Pulse {
    trace::PulseClock clock;
    int fd = -1;
    // Minus one means no effect is uploaded; zero is a valid id, so the test for one is >= 0.
    int effect = -1;
    // Kept from the start so that the trace line written at the stop can report a pulse that
    // failed to begin.
    bool refused = false;
};
Pulse pulse;

bool PlayRumble(int effect, int play) {
    input_event event{};
    event.type = EV_FF;
    event.code = static_cast<__u16>(effect);
    event.value = play;
    return ::write(pulse.fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

bool StartRumble(const std::string& path) {
    pulse.fd = OpenInput(path);
    if (pulse.fd < 0) return false;
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    // Minus one asks the kernel for a new effect; the ioctl writes the id it assigned back into
    // this field.
    effect.id = -1;
    effect.replay.length = kMaxPulseMs;
    effect.u.rumble.strong_magnitude = 0xFFFF;
    // A failure leaves the descriptor open with no effect id; StopRumble still closes it.
    if (::ioctl(pulse.fd, EVIOCSFF, &effect) < 0) return false;
    pulse.effect = effect.id;
    return PlayRumble(pulse.effect, 1);
}

bool StopRumble() {
    bool stopped = false;
    // Without an uploaded effect nothing is stopped or removed, and the result stays false.
    if (pulse.effect >= 0) {
        stopped = PlayRumble(pulse.effect, 0);
        ::ioctl(pulse.fd, EVIOCRMFF, pulse.effect);
    }
    if (pulse.fd >= 0) ::close(pulse.fd);
    pulse.fd = pulse.effect = -1;
    return stopped;
}

// Whether the LED's trigger is the transient one already (as the package's
// udev rule sets it): choosing it again would make the kernel create its
// files anew, root's, which a program that is not root could not write.
bool HasTransientTrigger(const std::string& led) {
    std::string triggers;
    return data_file::Read((led + "/trigger").c_str(), triggers, kMaxTriggerListBytes) ==
               data_file::State::Loaded &&
           triggers.find("[transient]") != std::string::npos;
}

bool StartTransient(const std::string& led) {
    return (HasTransientTrigger(led) || sysfs::WriteText(led + "/trigger", "transient")) &&
           sysfs::WriteNumber(led + "/duration", kMaxPulseMs) &&
           sysfs::WriteNumber(led + "/state", 1) && sysfs::WriteNumber(led + "/activate", 1);
}

bool StopTransient(const std::string& led) {
    return sysfs::WriteNumber(led + "/activate", 0);
}

bool HasVibrator(const linux_layer::Devices& found) {
    return !found.vibratorLed.empty() || !found.rumble.empty();
}

}  // namespace

namespace linux_layer {

std::string FindRumbleDevice() {
    const std::string named = sysfs::FromEnvironment("VORLA_VIBRATOR_INPUT");
    if (!named.empty()) {
        std::string path = platform::systemPath(named);
        // A named device that cannot rumble gives an empty path; the numbered nodes are not tried
        // in its place.
        return IsRumbleDevice(path) ? path : "";
    }
    for (int number = 0; number < kEventNodes; ++number) {
        std::string path = platform::systemPath("/dev/input/event" + std::to_string(number));
        if (IsRumbleDevice(path)) return path;
    }
    return "";
}

}  // namespace linux_layer

namespace devices {

void startVibration() {
    const linux_layer::Devices& found = linux_layer::TheDevices();
    if (!HasVibrator(found)) return;
    // StartRumble overwrites pulse.fd, so a descriptor still open here would be lost.
    if (pulse.fd >= 0) StopRumble();  // a start without its stop
    pulse.clock.start();
    // The LED is used when both kinds are present.
    pulse.refused = !(found.vibratorLed.empty() ? StartRumble(found.rumble)
                                                : StartTransient(found.vibratorLed));
}

void stopVibration() {
    const linux_layer::Devices& found = linux_layer::TheDevices();
    if (!HasVibrator(found)) return;
    const bool stopped =
        found.vibratorLed.empty() ? StopRumble() : StopTransient(found.vibratorLed);
    const int lengthMs = pulse.clock.stop();
    if (lengthMs >= 0)
        trace::Line("vibrate %d%s\n", lengthMs, pulse.refused || !stopped ? " failed" : "");
}

}  // namespace devices
