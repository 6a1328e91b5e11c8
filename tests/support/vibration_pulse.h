// One vibrator pulse of `ms` on the controlled clock, as the device object
// of either platform layer gives it: started, the time passed, stopped.
#pragma once

#include <SDL.h>

#include "fake_clock.h"
#include "platform.h"

inline void VibrationPulse(Uint32 ms) {
    devices::startVibration();
    fake_clock::advance(ms);
    devices::stopVibration();
}
