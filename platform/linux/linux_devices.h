// Linux only: what the layer remembers between calls, for tests that build
// several fake device trees in one process.
//
// Device trace lines of this layer ($VORLA_DEVICE_TRACE), each with the value
// actually sent to the kernel, and " failed" appended when it was refused:
//   backlight <value>       written to the backlight's brightness file
//   blank-timeout <minutes> the console's screen-blanking timeout
//   fbblank <value>         FBIOBLANK argument (0 unblank, 4 powerdown)
//   keylight <value>        written to the key light LED's brightness file
//   vibrate <ms>            one vibrator pulse, with its length
// A device that is not there receives nothing and writes no line.
#pragma once

namespace linux_layer {
// Forgets the backlight found at the first request (and the phone's level
// read then), so that the next request looks again.
void forgetBacklight();
}  // namespace linux_layer
