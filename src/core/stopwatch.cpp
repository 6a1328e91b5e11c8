#include "stopwatch.h"

// Tick differences wrap modulo 2^32 and are read as signed milliseconds, so a
// stopwatch keeps working across the 49-day wrap of SDL_GetTicks.
static int TicksSince(Uint32 ticks) {
    return static_cast<int>(SDL_GetTicks() - ticks);
}

void Stopwatch::start() {
    started = true;
    paused = false;
    startTicks = SDL_GetTicks();
}

void Stopwatch::stop() {
    started = false;
    paused = false;
}

void Stopwatch::pause() {
    if (!started || paused) return;
    paused = true;
    pausedTicks = SDL_GetTicks() - startTicks;
}

void Stopwatch::resume() {
    if (!paused) return;
    paused = false;
    startTicks = SDL_GetTicks() - pausedTicks;
    pausedTicks = 0;
}

int Stopwatch::elapsed() const {
    if (!started) return 0;
    if (paused) return static_cast<int>(pausedTicks);
    return TicksSince(startTicks);
}
