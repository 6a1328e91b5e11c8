// The host's USB status: a file named by the tests, and no power supplies.
#include <cstdlib>

#include "platform_paths.h"

namespace platform {
const char* usbStatusPath() {
    const char* path = std::getenv("VORLA_USB_STATUS");
    return (path && *path) ? path : "/proc/usbd-switch";
}

void readPowerSupplies(int& /*cable*/, int& /*charging*/) {}
}  // namespace platform
