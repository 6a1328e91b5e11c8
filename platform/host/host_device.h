// Host only: the simulated phone hardware behind devices.h, for tests that
// run the program's code in-process.
// Whole-program tests read the device trace instead: with $VORLA_DEVICE_TRACE
// naming a file, every hardware request is appended to it as one line:
//   backlight <level>      devices::setBacklight
//   lcd-sleep <seconds>    devices::setLcdSleepTime
//   screen on|off          devices::setScreen (FBIOBLANK on a real fb0)
//   keylight on|off        devices::setKeyLight
//   vibrate <ms>           one pulse, with its length from start to stop
// Each line is written whole at once, so a killed process leaves whole lines.
// With $VORLA_DEVICE_DIR set, the requests its nodes accept are recorded the
// same way. The last-gasp restore after a crash writes the lines of the
// orderly one: screen on, lcd-sleep, backlight.
#pragma once

namespace host {
struct SimulatedDevice {
    int brightness = -1;       // -1 until first set
    int lcdSleepSeconds = -1;  // -1 until first set
    bool screenOn = true;
    bool keyLightOn = true;
    int vibrations = 0;       // completed pulses
    int lastVibrationMs = 0;  // length of the last pulse
};
const SimulatedDevice& simulatedDevice();
void resetSimulatedDevice();
}  // namespace host
