// glibc 2.36's fortified ppoll (bits/poll2.h) calls the ppoll of 32-bit
// times even where time_t is 64 bits on a 32-bit system (armel with
// _TIME_BITS=64), which then reads the 64-bit timespec as a 32-bit one: every
// limit under a second becomes 0 and the wait spins. This file calls the
// unfortified ppoll, which takes the time as it is.
#undef _FORTIFY_SOURCE
#include "wait_event.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "drawing_layer.h"
#include "platform.h"
#include "quit_signals.h"
#include "stopwatch.h"

namespace {
// The fallback wait's step when it has a time limit: SDL 1.2's own polling
// period.
constexpr int kFallbackStepMs = 10;

std::vector<int>& inputDescriptors() {
    static std::vector<int> descriptors;
    return descriptors;
}

void PostQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Without the signal watcher nobody else queues the SDL_QUIT of a quit
// signal: every look at the queue does, while none is queued.
void QueueQuitOfSignal() {
    if (!quit_signals::WatcherMissing() || !quit_signals::Received()) return;
    SDL_Event queued;
    if (SDL_PeepEvents(&queued, 1, SDL_PEEKEVENT, SDL_QUITMASK) == 0) PostQuit();
}

// Checks SDL's queue after pumping it: 1 with an event, 0 without, -1 when
// SDL cannot deliver events.
// Without `event` the event is left in the queue.
int TakeQueuedEvent(SDL_Event* event) {
    PlatformPumpInput();
    ScreenSurface.PumpEvents();
    QueueQuitOfSignal();
    SDL_Event peeked;
    return SDL_PeepEvents(event ? event : &peeked, 1, event ? SDL_GETEVENT : SDL_PEEKEVENT,
                          SDL_ALLEVENTS);
}

int RemainingMs(Uint32 startMs, int timeoutMs) {
    if (timeoutMs < 0) return kWaitForever;
    const int passed = MsSince(startMs);
    return passed >= timeoutMs ? 0 : timeoutMs - passed;
}

// A sleep of `remaining` (kWaitForever: no limit), cut short where a pump
// must show what was pushed before it ends.
int SleepBeforePump(int remaining) {
    const int showBy = ScreenSurface.PushesShowWithinMs();
    if (showBy < 0) return remaining;
    return remaining == kWaitForever ? showBy : std::min(remaining, showBy);
}

// Without descriptors: SDL's own wait, or polling as SDL's wait does, with a
// time limit, without the signal watcher (whose SDL_QUIT alone would end
// SDL's wait) or while a push waits for a pump to show it.
int FallbackWait(SDL_Event* event, int timeoutMs) {
    const Uint32 startMs = NowMs();
    for (;;) {
        if (timeoutMs < 0 && !quit_signals::WatcherMissing() &&
            ScreenSurface.PushesShowWithinMs() < 0) {
            const Uint32 pumpedMs = NowMs();
            const int found = SDL_WaitEvent(event);
            ScreenSurface.NotePumped(pumpedMs);
            return found;
        }
        const int found = TakeQueuedEvent(event);
        if (found != 0) return found > 0 ? 1 : 0;
        const int remaining = RemainingMs(startMs, timeoutMs);
        if (remaining == 0) return 0;
        // Steps kFallbackStepMs apart from the start, also after a step
        // cut short for a pump.
        const int toNextStep = kFallbackStepMs - MsSince(startMs) % kFallbackStepMs;
        const int step = remaining == kWaitForever ? toNextStep : std::min(remaining, toNextStep);
        SDL_Delay(static_cast<Uint32>(SleepBeforePump(step)));
    }
}
}  // namespace

void FindInputDescriptors() {
    // Asked again with room for twice as many while the platform fills it.
    std::vector<int>& descriptors = inputDescriptors();
    int count = 0;
    for (size_t room = 8;; room *= 2) {
        descriptors.resize(room);
        count = std::clamp(PlatformInputDescriptors(descriptors.data(), static_cast<int>(room)), 0,
                           static_cast<int>(room));
        if (static_cast<size_t>(count) < room) break;
    }
    descriptors.resize(static_cast<size_t>(count));
}

Uint32 ReportTimeOrNow(const SDL_Event& event) {
    Uint32 ms = 0;
    return PlatformEventTime(event, ms) ? ms : NowMs();
}

int PollEvent(SDL_Event* event) {
    PlatformPumpInput();
    QueueQuitOfSignal();
    const Uint32 pumpedMs = NowMs();
    const int found = SDL_PollEvent(event);
    ScreenSurface.NotePumped(pumpedMs);
    return found;
}

int WaitForEvent(SDL_Event* event, int timeoutMs) {
    const std::vector<int>& descriptors = inputDescriptors();
    return WaitForEventOn(descriptors.data(), static_cast<int>(descriptors.size()), event,
                          timeoutMs);
}

// What was pushed must reach the display while the program sleeps: each
// sleep ends by the time a pump shows it.
int WaitForEventOn(const int* fds, int count, SDL_Event* event, int timeoutMs) {
    // Text is drawn in bursts (a minute's clock, a row's value): the faces
    // go between them.
    ScreenSurface.CloseFontFaces();
    if (count < 1) return FallbackWait(event, timeoutMs);
    // The quit signals stay blocked from the check of the queue to the
    // sleep, which alone lets them through: one that comes in between waits
    // for the sleep and ends it, and SDL_QUIT is in the queue at the next
    // check.
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &quit_signals::Set(), &previous);
    const Uint32 startMs = NowMs();
    int result = 0;
    for (;;) {
        const int found = TakeQueuedEvent(event);
        if (found != 0) {
            result = found > 0 ? 1 : 0;
            break;
        }
        const int remaining = RemainingMs(startMs, timeoutMs);
        if (remaining == 0) break;
        const bool quitBefore = quit_signals::Received();
        WaitForInput(fds, count, SleepBeforePump(remaining));
        // A quit signal taken inside the sleep ran its handler on this
        // thread, which records it but leaves SDL alone: its SDL_QUIT is
        // queued here (the signal watcher queues one of its own when it takes
        // the signal; a second does no harm on the way out).
        if (!quitBefore && quit_signals::Received()) PostQuit();
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

bool WaitForInput(const int* fds, int count, int timeoutMs) {
    std::vector<pollfd> polled;
    polled.reserve(static_cast<size_t>(std::max(count, 0)) + 1);
    for (int i = 0; i < count; ++i)
        polled.push_back(pollfd{fds[i], POLLIN, 0});
    // A quit signal that came before the sleep went to the signal watcher,
    // which makes this readable (once it has, the program is on its way out
    // and the sleep needs it no more).
    if (quit_signals::WakeDescriptor() >= 0 && !quit_signals::Received()) {
        polled.push_back(pollfd{quit_signals::WakeDescriptor(), POLLIN, 0});
    }
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    sigset_t during;
    pthread_sigmask(SIG_SETMASK, nullptr, &during);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&quit_signals::Set(), signal) == 1) sigdelset(&during, signal);
    }
    return ppoll(polled.data(), polled.size(), timeoutMs < 0 ? nullptr : &limit, &during) != 0;
}

void SleepOutsideSdl(int ms) {
    const Uint32 startMs = NowMs();
    for (int remaining = ms; remaining > 0; remaining = RemainingMs(startMs, ms)) {
        const int sleep = SleepBeforePump(remaining);
        SDL_Delay(static_cast<Uint32>(sleep));
        if (sleep < remaining) ScreenSurface.PumpEvents();
    }
}
