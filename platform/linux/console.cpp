// The LCD sleep time: the console's screen-blanking timeout, set with the
// console's own escape sequence "ESC [ 9 ; n ]" (n minutes, 0 = never; what
// `setterm -blank` writes) on $VORLA_CONSOLE, by default /dev/tty0 (the
// console in front). The kernel counts whole minutes up to 60, so seconds are
// rounded up to minutes. The phone's normal time is SCREEN / LCDOffSeconds:
// waking and every way out set it again. The timeout the console had before
// the program started is not restored (the kernel shows it in
// /sys/module/kernel/parameters/consoleblank, but takes no writes there).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "device_trace.h"
#include "platform_paths.h"
#include "power.h"
#include "sysfs.h"

namespace {

constexpr int kMaxBlankMinutes = 60;

std::string ConsolePath() {
    const char* named = std::getenv("VORLA_CONSOLE");
    return platform::systemPath((named && *named) ? named : "/dev/tty0");
}

int BlankMinutes(int seconds) {
    if (seconds <= 0) return 0;
    return std::min(kMaxBlankMinutes, (seconds - 1) / 60 + 1);
}

}  // namespace

int PM_setupLcdSleepTime(int seconds) {
    const int minutes = BlankMinutes(seconds);
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "\033[9;%d]", minutes);
    const bool sent = sysfs::WriteText(ConsolePath(), sequence, true);
    trace::Line("blank-timeout %d%s\n", minutes, sent ? "" : " failed");
    return sent ? 0 : -1;
}
