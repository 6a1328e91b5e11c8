#include "stopwatch.h"

void Stopwatch::start() {
    started = true;
    paused = false;
    startTicks = NowMs();
}

void Stopwatch::stop() {
    started = false;
    paused = false;
}

void Stopwatch::pause() {
    if (!started || paused) return;
    paused = true;
    pausedTicks = static_cast<Uint32>(MsSince(startTicks));
}

void Stopwatch::resume() {
    if (!paused) return;
    paused = false;
    startTicks = NowMs() - pausedTicks;
    pausedTicks = 0;
}

int Stopwatch::elapsed() const {
    if (!started) return 0;
    if (paused) return static_cast<int>(pausedTicks);
    return MsSince(startTicks);
}

void SleepRestOfFrame(const Stopwatch& frame, int budgetMs) {
    if (frame.elapsed() >= budgetMs) return;
    // Read again: the time it took to get here counts too.
    const int remaining = budgetMs - frame.elapsed();
    if (remaining > 0) SDL_Delay(static_cast<Uint32>(remaining));
}
