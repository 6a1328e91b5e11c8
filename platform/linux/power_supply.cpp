// USB and charging status: the phone's own /proc/usbd-switch under the
// system root where it exists; otherwise the power-supply class gives the
// cable (a charger or USB supply online) and charging (a battery whose status
// is "Charging") items.
#include <string>

#include "devices.h"
#include "platform_paths.h"
#include "sysfs.h"

namespace devices {

const char* usbStatusPath() {
    static std::string path;
    path = platform::systemPath("/proc/usbd-switch");
    return path.c_str();
}

void readPowerSupplies(int& cable, int& charging) {
    const std::string classDir = platform::systemPath("/sys/class/power_supply/");
    bool anySupply = false;
    int online = 0, batteryCharging = 0;
    for (const std::string& name : sysfs::ClassDevices("power_supply")) {
        const std::string dir = classDir + name;
        std::string type, status;
        if (!sysfs::ReadWord(dir + "/type", type)) continue;
        anySupply = true;
        if (type == "Battery") {
            if (sysfs::ReadWord(dir + "/status", status) && status == "Charging")
                batteryCharging = 1;
        } else {
            int value = 0;
            if (sysfs::ReadNumber(dir + "/online", value) && value != 0) online = 1;
        }
    }
    if (!anySupply) return;
    cable = online;
    charging = batteryCharging;
}

}  // namespace devices
