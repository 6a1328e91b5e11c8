// How the program waits for its next event. With the platform's input
// descriptors (platform.h) it sleeps in the kernel until one of them has
// input, a quit signal comes or the time is up; without them it falls back to
// SDL's own wait, which polls every 10 ms. Test harnesses replace the waiting
// underneath (SDL_WaitEvent, SDL_Delay and ppoll), not this function.
#pragma once

#include <SDL.h>

// No time limit: wait until an event comes.
constexpr int kWaitForever = -1;

// Asks the platform for its input descriptors; called once the video mode is
// set (before that, or when the platform has none, the fallback wait is used).
void FindInputDescriptors();

// SDL_PollEvent after the platform's own input (platform.h) is queued.
int PollEvent(SDL_Event* event);

// When the finger was where `event`, just taken from the queue, says: the
// device's report time where the platform knows it, else now.
Uint32 ReportTimeOrNow(const SDL_Event& event);

// Takes the next SDL event into `event`: 1 when one came, 0 when `timeoutMs`
// (kWaitForever: no limit) passed first or SDL cannot deliver one. With a
// null `event` the event stays queued for whoever reads the queue next.
int WaitForEvent(SDL_Event* event, int timeoutMs = kWaitForever);

// The same, on the given descriptors (none: the fallback wait).
int WaitForEventOn(const int* fds, int count, SDL_Event* event, int timeoutMs);

// Sleeps until one of `fds` is readable, a quit signal arrives or `timeoutMs`
// passes. The quit signals are unblocked only inside the sleep, so that one
// that comes just before it is not lost: it ends the sleep at once (see
// quit_signals.h). Returns
// false when the time ran out.
bool WaitForInput(const int* fds, int count, int timeoutMs);

// Sleeps `ms` outside SDL (SDL_Delay). Pushes not yet shown on a library
// that shows them late are shown on the way, by a pump of SDL's queue once
// the library lets it show them.
void SleepOutsideSdl(int ms);
