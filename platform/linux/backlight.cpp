// The backlight: the program's levels 0-100 scaled to the device's
// 0-max_brightness; the phone's own level is the one the device had when the
// program started, written back exactly as it was read.
#include <algorithm>

#include "device_trace.h"
#include "devices.h"
#include "linux_devices.h"
#include "sysfs.h"

namespace linux_layer {
namespace {

constexpr const char* kNamedBacklight = "VORLA_BACKLIGHT_DEVICE";

int LevelOf(int value, int max) {
    return static_cast<int>((static_cast<long long>(value) * kProgramMaxLevel + max / 2) / max);
}

int ValueOf(int level, int max) {
    level = std::clamp(level, 0, kProgramMaxLevel);
    return static_cast<int>((static_cast<long long>(level) * max + kProgramMaxLevel / 2) /
                            kProgramMaxLevel);
}

// How the kernel's own tools rank a backlight by its type: the firmware's
// interface first, then the platform's, then a raw register; a type that
// cannot be read comes last.
int TypeRank(const std::string& type) {
    if (type == "firmware") return 0;
    if (type == "platform") return 1;
    if (type == "raw") return 2;
    return 3;
}

// A level below a tenth of the maximum is what an unclean end while dark can
// leave behind: taken as the phone's own, it would keep the phone dark, so
// the maximum takes its place. A device whose maximum cannot be read or is
// 0 cannot be driven: none.
Backlight ReadBacklight(const std::string& dir, const std::string& name) {
    Backlight found;
    int max = 0;
    if (dir.empty() || !sysfs::ReadNumber(dir + "/max_brightness", max) || max <= 0) return found;
    int value = 0;
    if (!sysfs::ReadNumber(dir + "/brightness", value) || value > max ||
        static_cast<long long>(value) * 10 < max) {
        value = max;
    }
    found.dir = dir;
    found.name = name;
    sysfs::ReadWord(dir + "/type", found.type);
    found.max = max;
    found.phoneValue = value;
    found.phoneLevel = LevelOf(value, max);
    return found;
}

}  // namespace

Backlight FindBacklight() {
    const std::string named = sysfs::FromEnvironment(kNamedBacklight);
    if (!named.empty()) return ReadBacklight(sysfs::ClassDevicePath("backlight", named), named);
    Backlight best;
    for (const std::string& name : sysfs::ClassDevices("backlight")) {
        Backlight candidate = ReadBacklight(sysfs::ClassDevicePath("backlight", name), name);
        if (candidate.dir.empty()) continue;
        // Names come sorted: on a tie the first stays.
        if (best.dir.empty() || TypeRank(candidate.type) < TypeRank(best.type)) best = candidate;
    }
    return best;
}

int BacklightValue(const Backlight& backlight, int level) {
    return level == backlight.phoneLevel ? backlight.phoneValue : ValueOf(level, backlight.max);
}

}  // namespace linux_layer

namespace devices {

int phoneBacklight() {
    return linux_layer::TheDevices().backlight.phoneLevel;
}

void setBacklight(int level) {
    const linux_layer::Backlight& backlight = linux_layer::TheDevices().backlight;
    if (backlight.dir.empty()) return;
    const int value = linux_layer::BacklightValue(backlight, level);
    const bool sent = sysfs::WriteNumber(backlight.dir + "/brightness", value);
    trace::Line("backlight %d%s\n", value, sent ? "" : " failed");
}

}  // namespace devices
