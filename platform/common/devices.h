// The phone's hardware as the program drives it: one small interface that
// each layer implements directly.
// - platform/host: a simulated device and the device trace (host_device.h);
//   with $VORLA_DEVICE_DIR the screen, key light and vibrator requests go to
//   the phone's driver nodes of that directory instead;
// - platform/linux: the kernel's standard interfaces (linux_devices.h), the
//   devices found once, on first use, with one line per device on standard
//   error.
// Every request is one call; a device that is missing or refuses is left as
// it was and the program goes on.
#pragma once

#include "input_descriptors.h"  // PlatformInputDescriptors, the input side

namespace devices {

// The phone's own backlight level, 0-100, as it was when the program started.
int phoneBacklight();
// Backlight level 0-100.
void setBacklight(int level);
// The LCD sleep time in seconds, 0 for never.
void setLcdSleepTime(int seconds);
// The display's power: on (unblanked) or off (blanked).
void setScreen(bool on);
void setKeyLight(bool on);
// One vibrator pulse lasts from the start to the stop; a stop without a
// start does nothing.
void startVibration();
void stopVibration();

// The kernel's USB status file (mode, IP address, cable, charging).
const char* usbStatusPath();
// Where that file cannot be read: cable and charging from the power supplies
// where the layer knows them; otherwise they are left as they are.
void readPowerSupplies(int& cable, int& charging);

// The last-gasp restore, for a crash: prepare() records what the orderly way
// out would restore (the phone's backlight level and LCD sleep time), with
// every path and byte the restore needs made ready; restoreFromSignal() then
// switches the screen on, sets that LCD sleep time and backlight level (and
// on linux releases the console-switch lock) with nothing but open, write,
// ioctl and close: it is async-signal-safe and may run inside any signal
// handler. Each layer writes the same device trace lines as the orderly
// requests. Without prepare() it does nothing.
void prepareRestore(int backlightLevel, int lcdSleepSeconds);
void restoreFromSignal();

}  // namespace devices
