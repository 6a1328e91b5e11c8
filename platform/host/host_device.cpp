// The simulated phone hardware and the device trace.
#include "host_device.h"

#include "device_record.h"
#include "device_trace.h"

namespace {
host::SimulatedDevice device;
trace::PulseClock pulse;
}  // namespace

namespace host {

// The reference is to the live state: later requests and resets show through it, so copy it to
// compare states.
const SimulatedDevice& simulatedDevice() {
    return device;
}

void resetSimulatedDevice() {
    device = SimulatedDevice();
    // Without a fresh clock, a pulse begun before the reset could be counted after it.
    pulse = trace::PulseClock();
}

void recordBacklight(int level) {
    device.brightness = level;
    trace::Line("backlight %d\n", level);
}

void recordLcdSleep(int seconds) {
    device.lcdSleepSeconds = seconds;
    trace::Line("lcd-sleep %d\n", seconds);
}

void recordScreen(bool on) {
    device.screenOn = on;
    trace::Line("screen %s\n", on ? "on" : "off");
}

void recordKeyLight(bool on) {
    device.keyLightOn = on;
    trace::Line("keylight %s\n", on ? "on" : "off");
}

void recordVibrationStart() {
    // No line or count yet, as the length is known only at the stop.
    pulse.start();
}

void recordVibrationStop() {
    const int lengthMs = pulse.stop();
    // A negative length means no pulse was running; a length of 0 still counts and writes "vibrate
    // 0".
    if (lengthMs < 0) return;
    device.vibrations++;
    device.lastVibrationMs = lengthMs;
    trace::Line("vibrate %d\n", lengthMs);
}

}  // namespace host
