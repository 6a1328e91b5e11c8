// The last gasp on a Linux device, for a crash: the framebuffer unblanked
// (on the descriptor opened at start), the console's blanking timeout and
// the backlight's value written back, and the console given back as SDL's
// console driver took it: the console-switch lock released (VT_UNLOCKSWITCH
// acts on every console, so a descriptor of our own does it), the console in
// front back in text mode (the kernel switches away from no console in
// graphics mode) with its keyboard's mode from start. Each step writes its
// trace line, made ready with the rest.
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "devices.h"
#include "linux_devices.h"
#include "signal_safe.h"
#include "sysfs.h"

namespace {

using signal_safe::PreparedWrite;

// A step's trace line as it reads when the kernel took it and when not.
struct TraceLines {
    PreparedWrite sent, failed;

    void prepare(const std::string& line) {
        signal_safe::PrepareTraceLine(sent, line);
        signal_safe::PrepareTraceLine(failed, line + " failed");
    }
    void record(bool wasSent) const { (wasSent ? sent : failed).perform(); }
};

struct LinuxRestore {
    bool ready = false;
    int framebufferFd = -1;
    TraceLines screenLine;
    PreparedWrite blankTimeout;
    TraceLines blankTimeoutLine;
    PreparedWrite backlight;
    TraceLines backlightLine;
    char console[512] = "";
    int keyboardMode = -1;
    TraceLines unlockLine;
};

LinuxRestore restore;

bool Unblank() {
    return ::ioctl(restore.framebufferFd, FBIOBLANK, FB_BLANK_UNBLANK) >= 0;
}

bool ReleaseConsole() {
    const int fd = ::open(restore.console, O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool released = ::ioctl(fd, VT_UNLOCKSWITCH, 1) >= 0;
    released = ::ioctl(fd, KDSETMODE, KD_TEXT) >= 0 && released;
    if (restore.keyboardMode >= 0)
        released = ::ioctl(fd, KDSKBMODE, restore.keyboardMode) >= 0 && released;
    ::close(fd);
    return released;
}

void PrepareBacklight(LinuxRestore& prepared, const linux_layer::Backlight& device, int level) {
    if (device.dir.empty()) return;
    const int value = linux_layer::BacklightValue(device, level);
    signal_safe::Prepare(prepared.backlight, device.dir + "/brightness", sysfs::WriteFlags(false),
                         std::to_string(value) + "\n");
    prepared.backlightLine.prepare("backlight " + std::to_string(value));
}

}  // namespace

namespace devices {

void prepareRestore(int backlightLevel, int lcdSleepSeconds) {
    const linux_layer::Devices& found = linux_layer::TheDevices();
    LinuxRestore prepared;
    prepared.framebufferFd = found.framebufferFd;
    prepared.screenLine.prepare("fbblank " + std::to_string(FB_BLANK_UNBLANK));
    const int minutes = linux_layer::BlankMinutes(lcdSleepSeconds);
    signal_safe::Prepare(prepared.blankTimeout, found.console, sysfs::WriteFlags(true),
                         linux_layer::BlankSequence(minutes));
    prepared.blankTimeoutLine.prepare("blank-timeout " + std::to_string(minutes));
    PrepareBacklight(prepared, found.backlight, backlightLevel);
    if (found.console.size() < sizeof prepared.console)
        found.console.copy(prepared.console, found.console.size());
    prepared.keyboardMode = found.keyboardMode;
    prepared.unlockLine.prepare("vt-unlock");
    prepared.ready = true;
    restore = prepared;
}

void restoreFromSignal() {
    if (!restore.ready) return;
    if (restore.framebufferFd >= 0) restore.screenLine.record(Unblank());
    restore.blankTimeoutLine.record(restore.blankTimeout.perform());
    if (restore.backlight.ready()) restore.backlightLine.record(restore.backlight.perform());
    restore.unlockLine.record(ReleaseConsole());
}

}  // namespace devices
