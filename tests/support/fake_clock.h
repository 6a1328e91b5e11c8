// A controllable clock for tests. Each test binary links fake_clock.cpp,
// whose clock_gettime, SDL_GetTicks, SDL_Delay, SDL_WaitEvent, SDL_PollEvent
// and usleep take the place of the real ones: time only moves when the code
// under test waits (SDL_Delay, usleep) or a test calls advance(), and
// scheduled events are pushed into SDL's queue as their time comes.
//
// The monotonic clock (clock_gettime with CLOCK_MONOTONIC) shows the
// controlled time. The wall clock can be stepped as a time sync or `date -s`
// steps it: SDL_GetTicks (SDL 1.2 counts its ticks on the wall clock) and
// clock_gettime with CLOCK_REALTIME move with each step, the monotonic clock
// does not.
//
// Events that fall due before SDL's event system is initialised stay pending
// and are pushed by the next SDL_PollEvent, SDL_WaitEvent, SDL_Delay or
// usleep once it is. SDL_WaitEvent with nothing queued jumps the clock to the
// next scheduled item; with nothing scheduled at all it returns an SDL_QUIT,
// so that a test can never hang in a wait.
//
// Waits on other threads than the main one really sleep and do not move the
// clock (SDL's own timer thread, if any, must not drive a test's time).
#pragma once

#include <SDL.h>

#include <functional>

namespace fake_clock {
// Time back to startMs; scheduled events and actions are dropped and the
// wall clock's steps are undone.
void reset(Uint32 startMs = 0);
// The controlled time in milliseconds: what the monotonic clock shows.
Uint32 now();
// Steps the wall clock by `ms` (negative: back) from now on; the steps add up.
void stepWallClock(Sint64 ms);
// The sum of the wall clock's steps since the start (or the last reset).
Sint64 wallClockStepMs();
// A year of 365 days, and the steps of the wall clock worth testing: 30 s
// and a year, back and forward.
inline constexpr Sint64 kYearMs = 365LL * 24 * 3600 * 1000;
inline constexpr Sint64 kWallClockStepsMs[] = {-30000, -kYearMs, 30000, kYearMs};
// Moves time forward, pushing every scheduled event that falls due.
void advance(Uint32 ms);
// Pushes e into SDL's queue once the clock reaches atMs (at once when due).
void schedule(Uint32 atMs, const SDL_Event& e);
// Runs action once the clock reaches atMs (at once when due). Actions and
// events due at the same time run in the order they were scheduled.
void scheduleAction(Uint32 atMs, std::function<void()> action);
// Total milliseconds the code under test waited in SDL_Delay and usleep.
Uint64 waitedMs();
// With true, time is the real SDL_GetTicks and the waits really wait;
// scheduled events and actions still fall due by that clock. Used by the
// whole-program shim to script a program that runs in real time.
void useRealTime(bool real);

SDL_Event touchDown(int x, int y, int button = 1);
SDL_Event touchUp(int x, int y, int button = 1);
SDL_Event motion(int x, int y, int dx, int dy);
SDL_Event keyDown(int sym);
SDL_Event keyUp(int sym);
SDL_Event active(int gain, int state);
SDL_Event quit();
}  // namespace fake_clock
