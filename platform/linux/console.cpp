// The LCD sleep time: the console's screen-blanking timeout, set with the
// console's own escape sequence "ESC [ 9 ; n ]" (n minutes, 0 = never; what
// `setterm -blank` writes) on $VORLA_CONSOLE, by default /dev/tty0 (the
// console in front). The kernel counts whole minutes up to 60, so seconds are
// rounded up to minutes. The phone's normal time is SCREEN / LCDOffSeconds:
// waking and every way out set it again. The timeout the console had before
// the program started is not restored (the kernel shows it in
// /sys/module/kernel/parameters/consoleblank, but takes no writes there).
#include <algorithm>

#include "device_trace.h"
#include "devices.h"
#include "linux_devices.h"
#include "platform_paths.h"
#include "sysfs.h"

namespace linux_layer {

namespace {
constexpr int kMaxBlankMinutes = 60;
}  // namespace

std::string ConsolePath() {
    const std::string named = sysfs::FromEnvironment("VORLA_CONSOLE");
    return platform::systemPath(named.empty() ? "/dev/tty0" : named);
}

int BlankMinutes(int seconds) {
    if (seconds <= 0) return 0;
    return std::min(kMaxBlankMinutes, (seconds - 1) / 60 + 1);
}

std::string BlankSequence(int minutes) {
    return "\033[9;" + std::to_string(minutes) + "]";
}

}  // namespace linux_layer

namespace devices {

void setLcdSleepTime(int seconds) {
    const int minutes = linux_layer::BlankMinutes(seconds);
    const bool sent = sysfs::WriteText(linux_layer::TheDevices().console,
                                       linux_layer::BlankSequence(minutes), true);
    trace::Line("blank-timeout %d%s\n", minutes, sent ? "" : " failed");
}

}  // namespace devices
