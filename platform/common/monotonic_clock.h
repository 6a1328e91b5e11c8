// The clock on which the program measures every duration: the system's
// monotonic clock, which a step of the wall clock (a time sync at boot,
// `date -s`) does not move. It sits in the platform layer so that the device
// trace times its pulses on it too; the program reaches it through the
// stopwatch module (src/core/stopwatch.h). Only the time the lock screen
// shows follows the wall clock.
#pragma once

#include <SDL.h>

// Milliseconds on the monotonic clock, modulo 2^32.
Uint32 NowMs();

// Milliseconds from `startMs`, an earlier NowMs(), to now: the difference
// modulo 2^32 read as signed (so it holds across the counter's wrap), and 0
// for a start that lies ahead.
int MsSince(Uint32 startMs);
