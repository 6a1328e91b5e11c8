// The controllable clock behind tests/support/fake_clock.h. The extern "C"
// definitions below take the place of SDL's and libc's in every binary that
// links this file (and in the real program when tests/shim preloads it).
//
// Fortified headers (Debian's hardening flags) define some of those libc
// functions (ppoll) as inline wrappers of their own: here they are defined
// instead, so without them.
#undef _FORTIFY_SOURCE
#include "fake_clock.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "real_function.h"

namespace {

struct TimedItem {
    Uint32 atMs;
    bool isEvent;
    SDL_Event event;
    std::function<void()> action;
};

struct ClockState {
    Uint32 nowMs = 0;
    Uint32 pendingMicros = 0;  // usleep's remainder below one millisecond
    Uint64 waitedMs = 0;
    Sint64 wallStepMs = 0;  // the wall clock's steps, added up
    bool realTime = false;
    std::vector<TimedItem> timed;  // not yet due, ordered by time then by scheduling
    std::vector<SDL_Event> due;    // due, waiting for SDL's event queue to accept them
};

// Never destroyed: SDL and the exit handlers may still ask for the time
// while the process ends.
ClockState& state() {
    static ClockState& s = *new ClockState;
    return s;
}

Uint32 realTicks() {
    static auto real = RealFunction<Uint32 (*)()>("SDL_GetTicks");
    return real ? real() : 0;
}

constexpr long kNanosPerSecond = 1000000000L;

// A time in microseconds, negative too, with tv_nsec in [0, 1 s).
timespec fromMicros(Sint64 micros) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(micros / 1000000);
    ts.tv_nsec = static_cast<long>(micros % 1000000) * 1000L;
    if (ts.tv_nsec < 0) {
        ts.tv_sec -= 1;
        ts.tv_nsec += kNanosPerSecond;
    }
    return ts;
}

void shiftByMs(timespec& ts, Sint64 ms) {
    const timespec by = fromMicros(ms * 1000);
    ts.tv_sec += by.tv_sec;
    ts.tv_nsec += by.tv_nsec;
    if (ts.tv_nsec >= kNanosPerSecond) {
        ts.tv_sec += 1;
        ts.tv_nsec -= kNanosPerSecond;
    }
}

void sleepMicros(Uint64 micros) {
    timespec ts = fromMicros(static_cast<Sint64>(micros));
    while (nanosleep(&ts, &ts) != 0) {
    }
}

bool onMainThread() {
    return syscall(SYS_gettid) == getpid();
}

// Hands due events to SDL's queue in order; stops at the first one SDL does
// not accept (event system not initialised, or queue full).
void pushDueEvents() {
    auto& due = state().due;
    size_t pushed = 0;
    while (pushed < due.size() && SDL_PushEvent(&due[pushed]) == 0)
        ++pushed;
    due.erase(due.begin(), due.begin() + static_cast<long>(pushed));
}

void fire(TimedItem& item) {
    if (item.isEvent) {
        state().due.push_back(item.event);
        pushDueEvents();
    } else if (item.action) {
        item.action();
    }
}

// Fires, in order, every item due by targetMs, the clock showing each item's
// own time as it fires; then the clock shows targetMs. An action may schedule
// further items, so the list is re-read after each one.
void runUntil(Uint32 targetMs) {
    auto& s = state();
    while (!s.timed.empty() && s.timed.front().atMs <= targetMs) {
        TimedItem item = std::move(s.timed.front());
        s.timed.erase(s.timed.begin());
        if (!s.realTime) s.nowMs = std::max(s.nowMs, item.atMs);
        fire(item);
    }
    if (!s.realTime) s.nowMs = std::max(s.nowMs, targetMs);
}

// SDL's own clock counts from SDL_Init: nothing falls due before it.
void runDueByRealTime() {
    if (!SDL_WasInit(SDL_INIT_EVERYTHING)) return;
    state().nowMs = realTicks();
    runUntil(state().nowMs);
}

void addTimed(TimedItem item) {
    auto& timed = state().timed;
    auto later = std::upper_bound(timed.begin(), timed.end(), item.atMs,
                                  [](Uint32 at, const TimedItem& t) { return at < t.atMs; });
    timed.insert(later, std::move(item));
    if (state().realTime) {
        runDueByRealTime();
    } else {
        runUntil(state().nowMs);
    }
}

void waitMillis(Uint32 ms) {
    auto& s = state();
    if (!onMainThread()) {
        sleepMicros(Uint64(ms) * 1000);
        return;
    }
    if (s.realTime) {
        sleepMicros(Uint64(ms) * 1000);
        runDueByRealTime();
        return;
    }
    s.waitedMs += ms;
    pushDueEvents();
    runUntil(s.nowMs + ms);
}

SDL_Event blankEvent(Uint8 type) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

SDL_Event buttonEvent(Uint8 type, Uint8 pressed, int x, int y, int button) {
    SDL_Event e = blankEvent(type);
    e.button.button = static_cast<Uint8>(button);
    e.button.state = pressed;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

SDL_Event keyEvent(Uint8 type, Uint8 pressed, int sym) {
    SDL_Event e = blankEvent(type);
    e.key.state = pressed;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.mod = KMOD_NONE;
    return e;
}

}  // namespace

namespace fake_clock {

void reset(Uint32 startMs) {
    auto& s = state();
    s.nowMs = startMs;
    s.pendingMicros = 0;
    s.waitedMs = 0;
    s.wallStepMs = 0;
    s.timed.clear();
    s.due.clear();
}

Uint32 now() {
    return state().realTime ? realTicks() : state().nowMs;
}

void stepWallClock(Sint64 ms) {
    state().wallStepMs += ms;
}

Sint64 wallClockStepMs() {
    return state().wallStepMs;
}

void advance(Uint32 ms) {
    pushDueEvents();
    runUntil(state().nowMs + ms);
}

void schedule(Uint32 atMs, const SDL_Event& e) {
    addTimed(TimedItem{atMs, true, e, {}});
}

void scheduleAction(Uint32 atMs, std::function<void()> action) {
    addTimed(TimedItem{atMs, false, blankEvent(SDL_NOEVENT), std::move(action)});
}

Uint64 waitedMs() {
    return state().waitedMs;
}

void useRealTime(bool real) {
    state().realTime = real;
}

SDL_Event touchDown(int x, int y, int button) {
    return buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_PRESSED, x, y, button);
}

SDL_Event touchUp(int x, int y, int button) {
    return buttonEvent(SDL_MOUSEBUTTONUP, SDL_RELEASED, x, y, button);
}

SDL_Event motion(int x, int y, int dx, int dy) {
    SDL_Event e = blankEvent(SDL_MOUSEMOTION);
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    e.motion.xrel = static_cast<Sint16>(dx);
    e.motion.yrel = static_cast<Sint16>(dy);
    return e;
}

SDL_Event keyDown(int sym) {
    return keyEvent(SDL_KEYDOWN, SDL_PRESSED, sym);
}

SDL_Event keyUp(int sym) {
    return keyEvent(SDL_KEYUP, SDL_RELEASED, sym);
}

SDL_Event active(int gain, int state) {
    SDL_Event e = blankEvent(SDL_ACTIVEEVENT);
    e.active.gain = static_cast<Uint8>(gain);
    e.active.state = static_cast<Uint8>(state);
    return e;
}

SDL_Event quit() {
    return blankEvent(SDL_QUIT);
}

}  // namespace fake_clock

extern "C" {

// SDL 1.2 counts its ticks on the wall clock, from SDL_Init: a step of the
// wall clock moves them by as much.
Uint32 SDL_GetTicks(void) {
    return static_cast<Uint32>(fake_clock::now() + state().wallStepMs);
}

// The monotonic clock shows the controlled time (in real time, the real
// clock); the wall clock is the real one moved by its steps. Other clocks
// are the real ones.
int clock_gettime(clockid_t id, timespec* ts) noexcept {
    static auto real =
        RealFunction<int (*)(clockid_t, timespec*)>(TIME_FUNCTION_NAME(clock_gettime));
    if (id == CLOCK_MONOTONIC && !state().realTime) {
        *ts = fromMicros(Sint64(fake_clock::now()) * 1000);
        return 0;
    }
    const int result = real ? real(id, ts) : -1;
    if (result == 0 && id == CLOCK_REALTIME) shiftByMs(*ts, state().wallStepMs);
    return result;
}

void SDL_Delay(Uint32 ms) {
    waitMillis(ms);
}

int usleep(useconds_t micros) {
    auto& s = state();
    if (!onMainThread()) {
        sleepMicros(micros);
        return 0;
    }
    if (s.realTime) {
        sleepMicros(micros);
        runDueByRealTime();
        return 0;
    }
    Uint64 total = Uint64(s.pendingMicros) + micros;
    s.pendingMicros = static_cast<Uint32>(total % 1000);
    waitMillis(static_cast<Uint32>(total / 1000));
    return 0;
}

int SDL_PollEvent(SDL_Event* event) {
    static auto real = RealFunction<int (*)(SDL_Event*)>("SDL_PollEvent");
    if (state().realTime) runDueByRealTime();
    pushDueEvents();
    return real ? real(event) : 0;
}

// Returns 1 with the next event (left queued when event is null), or 0 when
// SDL's event system cannot deliver one.
int SDL_WaitEvent(SDL_Event* event) {
    auto& s = state();
    for (;;) {
        if (s.realTime) runDueByRealTime();
        pushDueEvents();
        SDL_PumpEvents();
        int found = SDL_PeepEvents(event, 1, event ? SDL_GETEVENT : SDL_PEEKEVENT, SDL_ALLEVENTS);
        if (found != 0) return found > 0 ? 1 : 0;
        if (s.realTime) {
            sleepMicros(10000);
        } else if (!s.timed.empty()) {
            runUntil(s.timed.front().atMs);
        } else if (!s.due.empty()) {
            return 0;
        } else {
            SDL_Event quit = fake_clock::quit();
            if (SDL_PushEvent(&quit) != 0) return 0;
        }
    }
}

// The program's sleep on its input descriptors (a real window): on the
// controlled clock it returns at once after moving time to the next
// scheduled item or to its own limit, whichever comes first; in real time it
// really sleeps, but no longer than until the next scheduled item.
int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    static auto real = RealFunction<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>(
        TIME_FUNCTION_NAME(ppoll));
    auto& s = state();
    if (!onMainThread()) return real(fds, count, timeout, mask);
    const Uint64 limitMs = timeout ? Uint64(timeout->tv_sec) * 1000 + timeout->tv_nsec / 1000000
                                   : std::numeric_limits<Uint64>::max();
    const Uint64 untilNextMs = s.timed.empty() ? std::numeric_limits<Uint64>::max()
                                               : (s.timed.front().atMs > fake_clock::now()
                                                      ? s.timed.front().atMs - fake_clock::now()
                                                      : 0);
    const Uint64 sleepMs = std::min(limitMs, untilNextMs);
    if (s.realTime) {
        timespec shorter{static_cast<time_t>(sleepMs / 1000),
                         static_cast<long>(sleepMs % 1000) * 1000000L};
        const bool forever = sleepMs == std::numeric_limits<Uint64>::max();
        const int result = real(fds, count, forever ? nullptr : &shorter, mask);
        runDueByRealTime();
        return result;
    }
    pushDueEvents();
    if (sleepMs == std::numeric_limits<Uint64>::max()) {
        // Nothing left to come: end the program rather than hang the test.
        SDL_Event quit = fake_clock::quit();
        SDL_PushEvent(&quit);
        return 0;
    }
    runUntil(s.nowMs + static_cast<Uint32>(sleepMs));
    return 0;
}

}  // extern "C"
