// The descriptors on which input for the program arrives, for a wait that
// sleeps until one of them is readable, and the layer's own input reading.
#pragma once

#include <SDL.h>

// Opens the input devices that the layer reads itself, before SDL starts
// (the application object's construction calls it); nothing on the host.
void PlatformOpenInput();

// Turns the input that the layer's own devices have ready into SDL events
// at the end of SDL's queue; called before each look at the queue. Nothing
// on the host.
void PlatformPumpInput();

// Writes up to capacity descriptors to fds and returns how many; 0 means
// none is known (the caller then waits without them). Called after the video
// mode is set, when SDL has opened its input devices.
int PlatformInputDescriptors(int* fds, int capacity);

// The time on the program's monotonic clock (NowMs, monotonic_clock.h) at
// which the device made the report that became `event`, an event just taken
// from SDL's queue: a motion is judged by when the finger was there, not by
// when the program got round to it. False when the platform does not know
// (every event that SDL read itself).
bool PlatformEventTime(const SDL_Event& event, Uint32& ms);

// Whether some key of the platform's keypads and keyboards arrives as the
// SDL key symbol `sym`: a light-up key that none sends could never wake the
// dark screen.
bool PlatformKeyCanBeSent(int sym);
