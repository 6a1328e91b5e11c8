// Inside the host layer: every hardware request the simulated device (or a
// node of the device directory) accepts goes through here, to update the
// simulated device (host_device.h) and append its line to the device trace.
#pragma once

namespace host {
void recordBacklight(int level);
void recordLcdSleep(int seconds);
void recordScreen(bool on);
void recordKeyLight(bool on);
void recordVibrationStart();
// Ends the running pulse; a stop without a pulse records nothing.
void recordVibrationStop();
}  // namespace host
