// The phone's hardware on the host: a simulated device and the device trace
// (host_device.h). With $VORLA_DEVICE_DIR set, the screen, key light and
// vibrator requests go instead to the phone's driver nodes of that directory
// (fb0, keylight, vibrator), issued as the phone's drivers take them, and
// what a node accepts is recorded; the desktop's own /dev is never touched.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config_text.h"
#include "device_record.h"
#include "devices.h"
#include "signal_safe.h"

namespace {

constexpr int kHostBacklight = 100;

// The phone drivers' requests.
constexpr unsigned long kFrameBufferBlank = 0x4619;  // FBIOBLANK; 1 on, 0 off
constexpr unsigned long kKeyLightOn = 0xF0;
constexpr unsigned long kKeyLightOff = 0xF2;
constexpr unsigned long kVibratorStart = 0x4004BB01;  // with a pointer to 1
constexpr unsigned long kVibratorStop = 0xBB02;       // with a pointer to 0

const char* DeviceDirectory() {
    const char* dir = std::getenv("VORLA_DEVICE_DIR");
    return (dir && *dir) ? dir : nullptr;
}

// The program only issues requests on these nodes, never reads or writes, so
// they are opened without blocking (a FIFO in the directory cannot hang it).
int OpenNode(const char* dir, const char* name, int flags) {
    const std::string path = std::string(dir) + "/" + name;
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
}

// One request on a node of the device directory, opened for it alone.
bool Request(const char* dir, const char* name, int flags, unsigned long request, long arg) {
    const int fd = OpenNode(dir, name, flags);
    if (fd < 0) return false;
    const bool accepted = ::ioctl(fd, request, arg) >= 0;
    ::close(fd);
    return accepted;
}

// The vibrator node stays open from the start of a pulse to its stop.
int vibratorFd = -1;

bool PulseRequest(unsigned long request, int value) {
    return ::ioctl(vibratorFd, request, &value) >= 0;
}

}  // namespace

namespace devices {

int phoneBacklight() {
    const char* text = std::getenv("VORLA_BACKLIGHT");
    int level = kHostBacklight;
    if (!text || !config_text::ParseInt(text, level) || level < 0 || level > 100) {
        level = kHostBacklight;
    }
    return level;
}

void setBacklight(int level) {
    host::recordBacklight(level);
}

void setLcdSleepTime(int seconds) {
    host::recordLcdSleep(seconds);
}

void setScreen(bool on) {
    const char* dir = DeviceDirectory();
    if (!dir || Request(dir, "fb0", O_RDONLY, kFrameBufferBlank, on ? 1 : 0))
        host::recordScreen(on);
}

void setKeyLight(bool on) {
    const char* dir = DeviceDirectory();
    if (!dir || Request(dir, "keylight", O_RDONLY, on ? kKeyLightOn : kKeyLightOff, 0))
        host::recordKeyLight(on);
}

void startVibration() {
    const char* dir = DeviceDirectory();
    if (!dir) {
        host::recordVibrationStart();
        return;
    }
    if (vibratorFd < 0) vibratorFd = OpenNode(dir, "vibrator", O_RDWR);
    if (vibratorFd >= 0 && PulseRequest(kVibratorStart, 1)) host::recordVibrationStart();
}

void stopVibration() {
    if (!DeviceDirectory()) {
        host::recordVibrationStop();
        return;
    }
    if (vibratorFd < 0) return;
    if (PulseRequest(kVibratorStop, 0)) host::recordVibrationStop();
    ::close(vibratorFd);
    vibratorFd = -1;
}

const char* usbStatusPath() {
    const char* path = std::getenv("VORLA_USB_STATUS");
    return (path && *path) ? path : "/proc/usbd-switch";
}

void readPowerSupplies(int& /*cable*/, int& /*charging*/) {}

}  // namespace devices

// The last gasp on the host: the trace lines of the orderly restore, and with
// a device directory the screen's request on its fb0 first.
namespace {

struct HostRestore {
    signal_safe::PreparedWrite screenLine, lcdSleepLine, backlightLine;
    char frameBuffer[512] = "";  // the device directory's fb0, or "" (simulated)
    bool ready = false;
};

HostRestore restore;

bool UnblankRealFrameBuffer() {
    const int fd = ::open(restore.frameBuffer, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool accepted = ::ioctl(fd, kFrameBufferBlank, 1L) >= 0;
    ::close(fd);
    return accepted;
}

}  // namespace

namespace devices {

void prepareRestore(int backlightLevel, int lcdSleepSeconds) {
    HostRestore prepared;
    signal_safe::PrepareTraceLine(prepared.screenLine, "screen on");
    signal_safe::PrepareTraceLine(prepared.lcdSleepLine,
                                  "lcd-sleep " + std::to_string(lcdSleepSeconds));
    signal_safe::PrepareTraceLine(prepared.backlightLine,
                                  "backlight " + std::to_string(backlightLevel));
    if (const char* dir = DeviceDirectory()) {
        const std::string frameBuffer = std::string(dir) + "/fb0";
        if (frameBuffer.size() < sizeof prepared.frameBuffer) {
            frameBuffer.copy(prepared.frameBuffer, frameBuffer.size());
        } else {
            prepared.screenLine = signal_safe::PreparedWrite();  // no node to ask
        }
    }
    prepared.ready = true;
    restore = prepared;
}

void restoreFromSignal() {
    if (!restore.ready) return;
    if (!restore.frameBuffer[0] || UnblankRealFrameBuffer()) restore.screenLine.perform();
    restore.lcdSleepLine.perform();
    restore.backlightLine.perform();
}

}  // namespace devices
