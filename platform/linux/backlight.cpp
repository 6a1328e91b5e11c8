// The backlight: the first device of the backlight class (or the one named by
// $VORLA_BACKLIGHT_DEVICE). The program's levels 0-100 are scaled to the
// device's 0-max_brightness; the phone's own level is the one the device had
// when the program started, written back exactly as it was read.
#include <algorithm>

#include "device_trace.h"
#include "linux_devices.h"
#include "power.h"
#include "setup.h"
#include "sysfs.h"

namespace {

constexpr int kProgramMax = 100;

struct Backlight {
    std::string dir;  // "" when there is none
    int max = 0;
    int phoneValue = 0;            // the device's value at start
    int phoneLevel = kProgramMax;  // the same as a program level
};

// What the first request found. The program's global objects ask for the
// backlight before main, so this is built on first use, not at start-up.
struct Found {
    bool looked = false;
    Backlight backlight;
};

Found& Remembered() {
    static Found found;
    return found;
}

bool AnyName(const std::string& /*name*/) {
    return true;
}

int LevelOf(int value, int max) {
    return static_cast<int>((static_cast<long long>(value) * kProgramMax + max / 2) / max);
}

int ValueOf(int level, int max) {
    level = std::clamp(level, 0, kProgramMax);
    return static_cast<int>((static_cast<long long>(level) * max + kProgramMax / 2) / kProgramMax);
}

// A level below a tenth of the maximum is what an unclean end while dark can
// leave behind: taken as the phone's own, it would keep the phone dark, so
// the maximum takes its place.
Backlight FindBacklight() {
    Backlight found;
    const std::string dir = sysfs::FindClassDevice("backlight", "VORLA_BACKLIGHT_DEVICE", AnyName);
    int max = 0;
    if (dir.empty() || !sysfs::ReadNumber(dir + "/max_brightness", max) || max <= 0) return found;
    int value = 0;
    if (!sysfs::ReadNumber(dir + "/brightness", value) || value > max ||
        static_cast<long long>(value) * 10 < max) {
        value = max;
    }
    found.dir = dir;
    found.max = max;
    found.phoneValue = value;
    found.phoneLevel = LevelOf(value, max);
    return found;
}

const Backlight& TheBacklight() {
    Found& found = Remembered();
    if (!found.looked) {
        found.backlight = FindBacklight();
        found.looked = true;
    }
    return found.backlight;
}

}  // namespace

namespace linux_layer {
void forgetBacklight() {
    Remembered().looked = false;
}
}  // namespace linux_layer

int SETUP_Utility::getBackLightValue(int& value) {
    value = TheBacklight().phoneLevel;
    return 0;
}

int PM_setupBklightBrightness(int level) {
    const Backlight& device = TheBacklight();
    if (device.dir.empty()) return -1;
    const int value = (level == device.phoneLevel) ? device.phoneValue : ValueOf(level, device.max);
    const bool sent = sysfs::WriteNumber(device.dir + "/brightness", value);
    trace::Line("backlight %d%s\n", value, sent ? "" : " failed");
    return sent ? 0 : -1;
}
