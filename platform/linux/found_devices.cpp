// The devices of the linux layer, found once and reported (linux_devices.h).
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>

#include "device_lines.h"
#include "linux_devices.h"
#include "platform_paths.h"
#include "sysfs.h"

namespace linux_layer {
namespace {

bool IsKeyLight(const std::string& name) {
    return sysfs::NameHasAny(name,
                             {"kbd_backlight", "keyboard-backlight", "button-backlight", "keypad"});
}

bool IsVibrator(const std::string& name) {
    return sysfs::NameHasAny(name, {"vibrator", "haptic"});
}

// The part after the last slash: "/a/b" gives "b". Without a slash, rfind gives npos, which wraps
// to 0 when 1 is added, so the whole text comes back.
std::string BaseName(const std::string& dir) {
    return dir.substr(dir.rfind('/') + 1);
}

std::string Range(int max) {
    return "0-" + std::to_string(max);
}

// The descriptor stays open in the record until forgetDevices closes it. The path is filled in
// only when the open succeeds, so a failure is reported as "none".
void FindFramebuffer(Devices& found) {
    const std::string named = sysfs::FromEnvironment("SDL_FBDEV");
    const std::string path = platform::systemPath(named.empty() ? "/dev/fb0" : named);
    found.framebufferFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (found.framebufferFd >= 0) found.framebuffer = path;
}

// The path is kept even when the open fails, so consoleFound, not an empty path, tells whether the
// console is there.
void FindConsole(Devices& found) {
    found.console = ConsolePath();
    // O_NOCTTY keeps this open from making the console the process's controlling terminal.
    const int fd = ::open(found.console.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    found.consoleFound = fd >= 0;
    if (fd < 0) return;
    // Before SDL puts the keyboard into raw mode: what a crash gives back.
    int mode = 0;
    if (::ioctl(fd, KDGKBMODE, &mode) == 0) found.keyboardMode = mode;
    ::close(fd);
}

// A key light whose maximum cannot be read is switched on with 1.
void FindKeyLight(Devices& found) {
    found.keyLight = sysfs::FindClassDevice("leds", "VORLA_KEYLIGHT_LED", IsKeyLight);
    if (found.keyLight.empty()) return;
    // The maximum is tested only after a successful read; a maximum of 0 or less also becomes 1,
    // so that "on" differs from "off".
    if (!sysfs::ReadNumber(found.keyLight + "/max_brightness", found.keyLightMax) ||
        found.keyLightMax <= 0) {
        found.keyLightMax = 1;
    }
}

void FindVibrator(Devices& found) {
    found.vibratorLed = sysfs::FindClassDevice("leds", "VORLA_VIBRATOR_LED", IsVibrator);
    if (found.vibratorLed.empty()) found.rumble = FindRumbleDevice();
}

void PrintLines(const Devices& found) {
    const Backlight& backlight = found.backlight;
    std::string light;
    if (!backlight.dir.empty()) {
        light = backlight.name + " " + Range(backlight.max) + " (" +
                (backlight.type.empty() ? "no type" : backlight.type) + "), at " +
                std::to_string(backlight.phoneValue);
    }
    PrintDeviceLine("backlight", light);
    PrintDeviceLine("framebuffer", found.framebuffer);
    PrintDeviceLine("console", found.consoleFound ? found.console : "");
    PrintDeviceLine("key light", found.keyLight.empty()
                                     ? ""
                                     : BaseName(found.keyLight) + " " + Range(found.keyLightMax));
    std::string vibrator;
    if (!found.vibratorLed.empty()) vibrator = BaseName(found.vibratorLed) + " (LED, transient)";
    if (!found.rumble.empty()) vibrator = found.rumble + " (force feedback)";
    PrintDeviceLine("vibrator", vibrator);
    PrintDeviceLine("oom_score_adj", found.oomScore);
}

Devices Find() {
    Devices found;
    found.backlight = FindBacklight();
    FindFramebuffer(found);
    FindConsole(found);
    FindKeyLight(found);
    FindVibrator(found);
    found.oomScore = ProtectFromOomKiller();
    PrintLines(found);
    return found;
}

// Built on first use; an empty optional means that no search has been made yet.
std::optional<Devices>& Remembered() {
    static std::optional<Devices> devices;
    return devices;
}

}  // namespace

// The first call searches and prints the lines; later calls return the same record, so devices
// found missing are not looked for again. The reference holds only until forgetDevices.
const Devices& TheDevices() {
    std::optional<Devices>& devices = Remembered();
    if (!devices) devices = Find();
    return *devices;
}

// Closes the framebuffer before the record that holds its descriptor is dropped. The next
// TheDevices call searches and prints again.
void forgetDevices() {
    std::optional<Devices>& devices = Remembered();
    if (devices && devices->framebufferFd >= 0) ::close(devices->framebufferFd);
    devices.reset();
}

}  // namespace linux_layer
