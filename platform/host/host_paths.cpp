#include "host_paths.h"

#include <cstdlib>

namespace platform {
const char* const kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const char* usbStatusPath() {
    const char* path = std::getenv("VORLA_USB_STATUS");
    return (path && *path) ? path : "/proc/usbd-switch";
}
}  // namespace platform
