// vorla_bench_probe: preloaded into the real vorla binary by bench/run. It
// records when each frame is shown (SDL_Flip) on the monotonic clock, waits
// for events the way SDL 1.2 does (pump, then a 10 ms sleep) while it counts
// the process's wake-ups and processor time in the dark state, presses the
// light-up key after BENCH_DARK_MS of darkness and sends SDL_QUIT
// BENCH_LIT_MS after that. When the program ends it writes to $BENCH_PROBE:
//   flip SECONDS            each frame (CLOCK_MONOTONIC)
//   dark SECONDS            the first wait for an event (the display is dark)
//   key SECONDS             the light-up key pressed
//   dark_wakeups N          voluntary context switches while dark
//   dark_cpu SECONDS        user + system time while dark
#include <SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Probe {
    std::vector<double> flips;
    double darkAt = 0, keyAt = 0;
    long darkSwitches = 0;
    double darkCpu = 0;
    rusage atDark{};
    bool quitSent = false;
};

Probe& probe() {
    static Probe& p = *new Probe;
    return p;
}

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Seconds(const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
}

double EnvSeconds(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) / 1000.0 : fallback;
}

void Push(Uint8 type, int sym) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
}

__attribute__((destructor)) void WriteProbe() {
    const char* path = std::getenv("BENCH_PROBE");
    if (!path) return;
    FILE* out = std::fopen(path, "w");
    if (!out) return;
    Probe& p = probe();
    for (double t : p.flips)
        std::fprintf(out, "flip %.6f\n", t);
    if (p.darkAt > 0) std::fprintf(out, "dark %.6f\n", p.darkAt);
    if (p.keyAt > 0) {
        std::fprintf(out, "key %.6f\ndark_wakeups %ld\ndark_cpu %.6f\n", p.keyAt, p.darkSwitches,
                     p.darkCpu);
    }
    std::fclose(out);
}

}  // namespace

extern "C" {

int SDL_Flip(SDL_Surface* screen) {
    static auto real = reinterpret_cast<int (*)(SDL_Surface*)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    Probe& p = probe();
    const double now = Now();
    p.flips.push_back(now);
    if (p.keyAt > 0 && !p.quitSent && now - p.keyAt > EnvSeconds("BENCH_LIT_MS", 1.5)) {
        Push(SDL_QUIT, 0);
        p.quitSent = true;
    }
    return real(screen);
}

// SDL 1.2's own wait: pump the events, sleep 10 ms, again.
int SDL_WaitEvent(SDL_Event* event) {
    Probe& p = probe();
    for (;;) {
        SDL_PumpEvents();
        const int found =
            SDL_PeepEvents(event, 1, event ? SDL_GETEVENT : SDL_PEEKEVENT, SDL_ALLEVENTS);
        if (found != 0) return found > 0 ? 1 : 0;
        if (p.darkAt == 0) {
            p.darkAt = Now();
            getrusage(RUSAGE_SELF, &p.atDark);
        }
        if (p.keyAt == 0 && Now() - p.darkAt > EnvSeconds("BENCH_DARK_MS", 5.0)) {
            rusage now;
            getrusage(RUSAGE_SELF, &now);
            p.darkSwitches = now.ru_nvcsw - p.atDark.ru_nvcsw;
            p.darkCpu = Seconds(now.ru_utime) + Seconds(now.ru_stime) - Seconds(p.atDark.ru_utime) -
                        Seconds(p.atDark.ru_stime);
            p.keyAt = Now();
            Push(SDL_KEYDOWN, 13);
            Push(SDL_KEYUP, 13);
            continue;
        }
        SDL_Delay(10);
    }
}

}  // extern "C"
