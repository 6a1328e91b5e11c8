// The screen and the key light. The screen is the framebuffer SDL draws on,
// blanked with FBIOBLANK and the kernel's values: on is FB_BLANK_UNBLANK (0),
// off FB_BLANK_POWERDOWN (4). The key light is an LED: its max_brightness
// on, 0 off.
#include <linux/fb.h>
#include <sys/ioctl.h>

#include "device_trace.h"
#include "devices.h"
#include "linux_devices.h"
#include "sysfs.h"

namespace devices {

void setScreen(bool on) {
    const int fd = linux_layer::TheDevices().framebufferFd;
    if (fd < 0) return;
    const int value = on ? FB_BLANK_UNBLANK : FB_BLANK_POWERDOWN;
    const bool sent = ::ioctl(fd, FBIOBLANK, value) >= 0;
    trace::Line("fbblank %d%s\n", value, sent ? "" : " failed");
}

void setKeyLight(bool on) {
    const linux_layer::Devices& found = linux_layer::TheDevices();
    if (found.keyLight.empty()) return;
    const int value = on ? found.keyLightMax : 0;
    const bool sent = sysfs::WriteNumber(found.keyLight + "/brightness", value);
    trace::Line("keylight %d%s\n", value, sent ? "" : " failed");
}

}  // namespace devices
