// A controllable clock for tests. Each test binary links fake_clock.cpp,
// whose SDL_GetTicks, SDL_Delay, SDL_WaitEvent and usleep take the place of
// the real ones: time only moves when the code under test waits (SDL_Delay,
// usleep) or a test calls advance(), and scheduled events are pushed into
// SDL's queue as their time comes.
#pragma once

#include <SDL.h>

namespace fake_clock {
// Time back to startMs; scheduled events are dropped.
void reset(Uint32 startMs = 0);
Uint32 now();
// Moves time forward, pushing every scheduled event that falls due.
void advance(Uint32 ms);
// Pushes e into SDL's queue once the clock reaches atMs (at once when due).
void schedule(Uint32 atMs, const SDL_Event& e);
// Total milliseconds the code under test waited in SDL_Delay and usleep.
Uint64 waitedMs();

SDL_Event touchDown(int x, int y, int button = 1);
SDL_Event touchUp(int x, int y, int button = 1);
SDL_Event motion(int x, int y, int dx, int dy);
SDL_Event keyDown(int sym);
SDL_Event keyUp(int sym);
SDL_Event active(int gain, int state);
SDL_Event quit();
}  // namespace fake_clock
