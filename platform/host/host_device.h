// Host only: the simulated phone hardware behind the power-management calls
// and the device nodes, for tests that run the program's code in-process.
// Whole-program tests read the device trace instead: with $VORLA_DEVICE_TRACE
// naming a file, every hardware request is appended to it as one line:
//   backlight <level>      PM_setupBklightBrightness
//   lcd-sleep <seconds>    PM_setupLcdSleepTime
//   screen on|off          FBIOBLANK on /dev/fb0
//   keylight on|off        /dev/keylight requests
//   vibrate <ms>           one /dev/vibrator pulse, with its length
// Each line is written whole at once, so a killed process leaves whole lines.
// With $VORLA_DEVICE_DIR set, the requests its nodes accept are recorded the
// same way.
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
