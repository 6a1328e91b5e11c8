// Millisecond stopwatch on the monotonic clock; all timing of the program
// goes through this module. NowMs() and MsSince() (monotonic_clock.h) are
// part of its interface, for a moment that is no stopwatch's start.
#pragma once

#include <SDL.h>

#include "monotonic_clock.h"

class Stopwatch {
public:
    Stopwatch() = default;
    void start();
    void stop();
    // Never negative.
    int elapsed() const;
    bool isStarted() const { return started; }

private:
    Uint32 startTicks = 0;
    bool started = false;
};

// Sleeps out the rest of a frame of `budgetMs` that `frame` has been timing
// since its start; nothing when the frame took the budget or more.
void SleepRestOfFrame(const Stopwatch& frame, int budgetMs);
