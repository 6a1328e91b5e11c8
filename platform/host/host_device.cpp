// The simulated phone hardware and the device trace.
#include "host_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "device_record.h"

namespace {
host::SimulatedDevice device;
bool pulseRunning = false;
Uint32 pulseStartMs = 0;

// Appends one line to $VORLA_DEVICE_TRACE with a single write, so that the
// trace holds only whole lines even when the process is killed.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    const char* path = std::getenv("VORLA_DEVICE_TRACE");
    if (!path || !*path) return;
    char line[64];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof line) return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t ignored = ::write(fd, line, static_cast<size_t>(length));
    (void)ignored;
    ::close(fd);
}
}  // namespace

namespace host {

const SimulatedDevice& simulatedDevice() {
    return device;
}

void resetSimulatedDevice() {
    device = SimulatedDevice();
    pulseRunning = false;
}

void recordBacklight(int level) {
    device.brightness = level;
    Trace("backlight %d\n", level);
}

void recordLcdSleep(int seconds) {
    device.lcdSleepSeconds = seconds;
    Trace("lcd-sleep %d\n", seconds);
}

void recordScreen(bool on) {
    device.screenOn = on;
    Trace("screen %s\n", on ? "on" : "off");
}

void recordKeyLight(bool on) {
    device.keyLightOn = on;
    Trace("keylight %s\n", on ? "on" : "off");
}

void recordVibrationStart() {
    pulseRunning = true;
    pulseStartMs = SDL_GetTicks();
}

void recordVibrationStop() {
    if (!pulseRunning) return;
    pulseRunning = false;
    const Uint32 lengthMs = SDL_GetTicks() - pulseStartMs;
    device.vibrations++;
    device.lastVibrationMs = static_cast<int>(lengthMs);
    Trace("vibrate %d\n", device.lastVibrationMs);
}

}  // namespace host
