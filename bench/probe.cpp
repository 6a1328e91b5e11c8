// vorla_bench_probe: preloaded into the real vorla binary by bench/run. It
// records on the monotonic clock each frame the program shows (each push to
// the display surface, tests/support/push_record.h) and each hardware
// request it writes to the device trace ($VORLA_DEVICE_TRACE), and plays the
// user:
// - with BENCH_DRAG_MS set, a finger drags the clock for that long, starting
//   BENCH_DRAG_AFTER_MS after the first frame: a press, then one motion every
//   BENCH_MOTION_MS, then the release, pushed from a thread of its own as an
//   input driver would queue them;
// - once the display is dark (the first "screen off" request), the probe
//   counts the process's wake-ups and processor time, presses the light-up
//   key after BENCH_DARK_MS and sends SDL_QUIT BENCH_LIT_MS after that.
// In the dark the program waits with SDL_WaitEvent (the dummy driver gives
// it no descriptor to sleep on), which the probe replaces by SDL 1.2's own
// wait (pump, then a 10 ms sleep) so that it can press the key.
// When the program ends it writes to $BENCH_PROBE:
//   frame SECONDS            each frame shown
//   request SECONDS TEXT     each device trace line, e.g. "backlight 0"
//   drag SECONDS SECONDS     the press and the release of the drag
//   dark SECONDS             the first "screen off" request
//   key SECONDS              the light-up key pressed
//   dark_wakeups N           voluntary context switches from dark to key
//   dark_cpu SECONDS         user + system time from dark to key
#include <SDL.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "push_record.h"
#include "real_function.h"

namespace {

struct Request {
    double at;
    std::string text;
};

struct Probe {
    std::vector<double> frames;
    std::vector<Request> requests;
    double dragFrom = 0, dragTo = 0;
    double darkAt = 0, keyAt = 0;
    long darkSwitches = 0;
    double darkCpu = 0;
    rusage atDark{};
    std::thread finger;
    std::thread quitter;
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

void SleepUntil(double at) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(at);
    ts.tv_nsec = static_cast<long>((at - static_cast<double>(ts.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

double Seconds(const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
}

double EnvSeconds(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) / 1000.0 : fallback;
}

void PushKey(Uint8 type, int sym) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
}

void PushButton(Uint8 type, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

void PushMotion(int x, int y, int dy) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    e.motion.yrel = static_cast<Sint16>(dy);
    SDL_PushEvent(&e);
}

// The finger: presses the clock and moves it down and up again, one pixel
// per motion at a steady rate, turning every 20 motions so that it never
// meets a limit.
void DragClock(double startAt) {
    constexpr int kX = 120, kTopY = 150, kTurnEvery = 20;
    const double motionEvery = EnvSeconds("BENCH_MOTION_MS", 0.008);
    const double length = EnvSeconds("BENCH_DRAG_MS", 0);
    Probe& p = probe();
    SleepUntil(startAt);
    p.dragFrom = Now();
    PushButton(SDL_MOUSEBUTTONDOWN, kX, kTopY);
    int y = kTopY;
    for (long i = 1; i * motionEvery < length; ++i) {
        SleepUntil(p.dragFrom + i * motionEvery);
        const int dy = (i - 1) / kTurnEvery % 2 == 0 ? 1 : -1;
        y += dy;
        PushMotion(kX, y, dy);
    }
    SleepUntil(p.dragFrom + length);
    PushButton(SDL_MOUSEBUTTONUP, kX, y);
    p.dragTo = Now();
}

void QuitAfter(double seconds) {
    SleepUntil(Now() + seconds);
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool NoteFrame(const push_record::Push& push) {
    Probe& p = probe();
    if (!push.screen || push.screen != SDL_GetVideoSurface()) return true;
    const double now = Now();
    p.frames.push_back(now);
    if (p.frames.size() == 1 && EnvSeconds("BENCH_DRAG_MS", 0) > 0) {
        p.finger = std::thread(DragClock, now + EnvSeconds("BENCH_DRAG_AFTER_MS", 0.3));
    }
    return true;
}

void NoteDark(double now) {
    Probe& p = probe();
    p.darkAt = now;
    getrusage(RUSAGE_SELF, &p.atDark);
}

void PressLightUpKey() {
    Probe& p = probe();
    rusage now;
    getrusage(RUSAGE_SELF, &now);
    p.darkSwitches = now.ru_nvcsw - p.atDark.ru_nvcsw;
    p.darkCpu = Seconds(now.ru_utime) + Seconds(now.ru_stime) - Seconds(p.atDark.ru_utime) -
                Seconds(p.atDark.ru_stime);
    p.keyAt = Now();
    PushKey(SDL_KEYDOWN, 13);
    PushKey(SDL_KEYUP, 13);
    p.quitter = std::thread(QuitAfter, EnvSeconds("BENCH_LIT_MS", 1.5));
}

// Whether `fd` is open on the device trace: the program opens it for each
// line it appends.
bool IsDeviceTrace(int fd) {
    static char trace[PATH_MAX];  // resolved once the program has created it
    if (!trace[0]) {
        const char* path = std::getenv("VORLA_DEVICE_TRACE");
        if (!path || !*path || !realpath(path, trace)) {
            trace[0] = '\0';
            return false;
        }
    }
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return std::strcmp(trace, target) == 0;
}

void NoteRequest(const void* data, size_t size) {
    Probe& p = probe();
    const double now = Now();
    std::string text(static_cast<const char*>(data), size);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text == "screen off" && p.darkAt == 0) NoteDark(now);
    p.requests.push_back({now, text});
}

void Join(std::thread& thread) {
    if (thread.joinable()) thread.join();
}

__attribute__((constructor)) void StartProbe() {
    push_record::Observe(NoteFrame);
}

__attribute__((destructor)) void WriteProbe() {
    Probe& p = probe();
    Join(p.finger);
    Join(p.quitter);
    const char* path = std::getenv("BENCH_PROBE");
    if (!path) return;
    FILE* out = std::fopen(path, "w");
    if (!out) return;
    for (double t : p.frames)
        std::fprintf(out, "frame %.6f\n", t);
    for (const Request& r : p.requests)
        std::fprintf(out, "request %.6f %s\n", r.at, r.text.c_str());
    if (p.dragTo > 0) std::fprintf(out, "drag %.6f %.6f\n", p.dragFrom, p.dragTo);
    if (p.darkAt > 0) std::fprintf(out, "dark %.6f\n", p.darkAt);
    if (p.keyAt > 0) {
        std::fprintf(out, "key %.6f\ndark_wakeups %ld\ndark_cpu %.6f\n", p.keyAt, p.darkSwitches,
                     p.darkCpu);
    }
    std::fclose(out);
}

}  // namespace

extern "C" {

// The program's writes, to time its device requests.
ssize_t write(int fd, const void* data, size_t size) {
    static auto real = RealFunction<ssize_t (*)(int, const void*, size_t)>("write");
    if (IsDeviceTrace(fd)) NoteRequest(data, size);
    return real(fd, data, size);
}

// SDL 1.2's own wait: pump the events, sleep 10 ms, again; in the dark, the
// light-up key once BENCH_DARK_MS have passed.
int SDL_WaitEvent(SDL_Event* event) {
    Probe& p = probe();
    for (;;) {
        SDL_PumpEvents();
        const int found =
            SDL_PeepEvents(event, 1, event ? SDL_GETEVENT : SDL_PEEKEVENT, SDL_ALLEVENTS);
        if (found != 0) return found > 0 ? 1 : 0;
        if (p.darkAt > 0 && p.keyAt == 0 && Now() - p.darkAt > EnvSeconds("BENCH_DARK_MS", 5.0)) {
            PressLightUpKey();
            continue;
        }
        SDL_Delay(10);
    }
}

}  // extern "C"
