#include "stopwatch.h"

#include "wait_event.h"

void Stopwatch::start() {
    started = true;
    startTicks = NowMs();
}

void Stopwatch::stop() {
    started = false;
}

int Stopwatch::elapsed() const {
    if (!started) return 0;
    return MsSince(startTicks);
}

void SleepRestOfFrame(const Stopwatch& frame, int budgetMs) {
    if (frame.elapsed() >= budgetMs) return;
    // Read again: the time it took to get here counts too.
    const int remaining = budgetMs - frame.elapsed();
    SleepOutsideSdl(remaining);
}
