// vorla_test_shim: preloaded into the real vorla binary by the whole-program
// tests (LD_PRELOAD). It brings the unit tests' controllable clock
// (tests/support/fake_clock.cpp) into the program, plays a script of events
// and screenshots, fixes the wall clock, counts frames, records the
// rectangles pushed to the display, can make chosen start-up calls fail and
// hold the crash restore (restore_hold.cpp). README.md in this directory
// describes the script and the environment variables.
#include "fake_clock.h"
#include "push_record.h"
#include "real_function.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ShimState {
    time_t wallClockAtStart = 0;
    time_t realClockAtStart = 0;
    bool realClock = false;
    std::string statsPath;
    std::string failing;          // comma-separated names of calls made to fail
    FILE* pushes = nullptr;       // the record of pushed rectangles, when asked for
    FILE* shown = nullptr;        // the record of the frames the display shows
    std::vector<Uint32> display;  // what it shows, one pixel per screen pixel
    Uint64 shownHash = 0;
};

ShimState& shim() {
    static ShimState& s = *new ShimState;
    return s;
}

[[noreturn]] void scriptError(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "vorla_test_shim: %s: %s\n", where.c_str(), what.c_str());
    _exit(99);
}

bool shouldFail(const char* call) {
    std::string list = "," + shim().failing + ",";
    return list.find(std::string(",") + call + ",") != std::string::npos;
}

void takeShot(const std::string& file) {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen) {
        std::fprintf(stderr, "vorla_test_shim: shot %s: no video surface\n", file.c_str());
        return;
    }
    if (SDL_SaveBMP(screen, file.c_str()) != 0) {
        std::fprintf(stderr, "vorla_test_shim: shot %s: %s\n", file.c_str(), SDL_GetError());
    }
}

// Adds a line to the device trace, between the program's own lines, so
// that a test can see what the program did before and after a moment.
void appendToDeviceTrace(const std::string& text) {
    const char* path = std::getenv("VORLA_DEVICE_TRACE");
    if (!path || !*path) return;
    FILE* out = std::fopen(path, "a");
    if (!out) return;
    std::fprintf(out, "%s\n", text.c_str());
    std::fclose(out);
}

// Reads the integers of one script command; anything missing, extra or not a
// number is an error of the script.
std::vector<long> readNumbers(std::istringstream& in, size_t required, size_t optional,
                              const std::string& where) {
    std::vector<long> values;
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        long v = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0') scriptError(where, "not a number: " + word);
        values.push_back(v);
    }
    if (values.size() < required || values.size() > required + optional) {
        scriptError(where, "wrong number of arguments");
    }
    return values;
}

void scheduleCommand(Uint32 atMs, const std::string& command, std::istringstream& in,
                     const std::string& where) {
    using namespace fake_clock;
    if (command == "down" || command == "up") {
        auto v = readNumbers(in, 2, 1, where);
        int button = v.size() > 2 ? static_cast<int>(v[2]) : 1;
        schedule(atMs,
                 command == "down" ? touchDown(v[0], v[1], button) : touchUp(v[0], v[1], button));
    } else if (command == "motion") {
        auto v = readNumbers(in, 4, 0, where);
        schedule(atMs, motion(v[0], v[1], v[2], v[3]));
    } else if (command == "keydown" || command == "keyup" || command == "key") {
        int sym = static_cast<int>(readNumbers(in, 1, 0, where)[0]);
        if (command != "keyup") schedule(atMs, keyDown(sym));
        if (command != "keydown") schedule(atMs, keyUp(sym));
    } else if (command == "focus") {
        auto v = readNumbers(in, 2, 0, where);
        schedule(atMs, active(v[0], v[1]));
    } else if (command == "quit") {
        readNumbers(in, 0, 0, where);
        schedule(atMs, quit());
    } else if (command == "shot") {
        std::string file, extra;
        if (!(in >> file) || (in >> extra)) scriptError(where, "shot takes one file name");
        scheduleAction(atMs, [file] { takeShot(file); });
    } else if (command == "wallclock") {
        const Sint64 seconds = readNumbers(in, 1, 0, where)[0];
        scheduleAction(atMs, [seconds] { stepWallClock(seconds * 1000); });
    } else if (command == "mark") {
        std::string text;
        std::getline(in >> std::ws, text);
        text.erase(text.find_last_not_of(" \t\r") + 1);
        if (text.empty()) scriptError(where, "mark takes a text");
        scheduleAction(atMs, [text] { appendToDeviceTrace("mark " + text); });
    } else {
        scriptError(where, "unknown command: " + command);
    }
}

void loadScript(const char* path) {
    std::ifstream file(path);
    if (!file) scriptError(path, "cannot read the script");
    std::string line;
    Uint32 previousMs = 0;
    for (int number = 1; std::getline(file, line); ++number) {
        std::string where = std::string(path) + ":" + std::to_string(number);
        std::istringstream in(line.substr(0, line.find('#')));
        std::string when, command;
        if (!(in >> when)) continue;
        long ms = -1;
        if (!(in >> ms >> command) || ms < 0 || (when != "at" && when != "after")) {
            scriptError(where, "expected: at|after <ms> <command> ...");
        }
        Uint32 atMs = when == "at" ? static_cast<Uint32>(ms) : previousMs + static_cast<Uint32>(ms);
        scheduleCommand(atMs, command, in, where);
        previousMs = atMs;
    }
}

// "YYYY-MM-DD HH:MM:SS" in local time, or seconds since the epoch.
time_t parseWallClock(const char* text) {
    struct tm fields;
    std::memset(&fields, 0, sizeof fields);
    const char* rest = strptime(text, "%Y-%m-%d %H:%M:%S", &fields);
    if (rest && *rest == '\0') {
        fields.tm_isdst = -1;
        return mktime(&fields);
    }
    char* end = nullptr;
    long long seconds = std::strtoll(text, &end, 10);
    if (*text == '\0' || *end != '\0')
        scriptError("VORLA_FAKE_TIME", std::string("bad time: ") + text);
    return static_cast<time_t>(seconds);
}

time_t realTime() {
    static auto real = RealFunction<time_t (*)(time_t*)>(TIME_FUNCTION_NAME(time));
    return real ? real(nullptr) : 0;
}

void writeStats() {
    if (shim().statsPath.empty()) return;
    FILE* out = std::fopen(shim().statsPath.c_str(), "w");
    if (!out) return;
    std::fprintf(out, "frames %llu\nticks %u\nwaited %llu\n",
                 static_cast<unsigned long long>(push_record::Flips()), fake_clock::now(),
                 static_cast<unsigned long long>(fake_clock::waitedMs()));
    std::fclose(out);
}

// Each push of the program, as SDL takes it: a flip pushes the whole screen.
void recordPush(const push_record::Push& push) {
    const char* kind = push.kind == push_record::Kind::Flip ? "flip" : "update";
    for (const push_record::Area& area : push_record::PushedAreas(push)) {
        std::fprintf(shim().pushes, "%u %s %d %d %d %d\n", fake_clock::now(), kind, area.x, area.y,
                     area.w, area.h);
    }
}

// What a display that shows each push at once shows after `push`: the pushed
// rectangles of the 32-bit screen, copied as they are pushed. Only the colour
// channels count: SDL 2's blitters fill the unused fourth byte.
void showOnDisplay(const push_record::Push& push) {
    SDL_Surface* screen = push.screen;
    if (!screen || screen != SDL_GetVideoSurface() || screen->format->BytesPerPixel != 4) return;
    const Uint32 colour = screen->format->Rmask | screen->format->Gmask | screen->format->Bmask;
    std::vector<Uint32>& display = shim().display;
    display.resize(static_cast<size_t>(screen->w) * static_cast<size_t>(screen->h));
    SDL_LockSurface(screen);
    for (const push_record::Area& area : push_record::PushedAreas(push)) {
        for (int row = std::max(area.y, 0); row < std::min(area.y + area.h, screen->h); ++row) {
            const Uint32* from =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) +
                                                static_cast<size_t>(row) * screen->pitch);
            for (int column = std::max(area.x, 0); column < std::min(area.x + area.w, screen->w);
                 ++column)
                display[static_cast<size_t>(row) * screen->w + column] = from[column] & colour;
        }
    }
    SDL_UnlockSurface(screen);
}

// FNV-1a over the display's pixels.
Uint64 DisplayHash() {
    Uint64 hash = 1469598103934665603ULL;
    for (Uint32 pixel : shim().display) {
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (pixel >> (8 * byte)) & 0xFF;
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

// Each frame the display comes to show, once, when it first shows it.
void recordShown(const push_record::Push& push) {
    showOnDisplay(push);
    const Uint64 hash = DisplayHash();
    if (hash == shim().shownHash) return;
    shim().shownHash = hash;
    std::fprintf(shim().shown, "%u %016llx\n", fake_clock::now(),
                 static_cast<unsigned long long>(hash));
}

bool observePush(const push_record::Push& push) {
    if (shim().pushes) recordPush(push);
    if (shim().shown) recordShown(push);
    return true;
}

FILE* openRecord(const char* path, const char* what) {
    FILE* record = std::fopen(path, "w");
    if (!record) scriptError(path, std::string("cannot write the record of ") + what);
    // Each line is complete on disk even when the program ends with _exit.
    setvbuf(record, nullptr, _IOLBF, 0);
    push_record::Observe(observePush);
    return record;
}

__attribute__((constructor)) void startShim() {
    const char* clock = std::getenv("VORLA_SHIM_CLOCK");
    shim().realClock = clock && std::strcmp(clock, "real") == 0;
    fake_clock::useRealTime(shim().realClock);
    const char* wallClock = std::getenv("VORLA_FAKE_TIME");
    shim().realClockAtStart = realTime();
    shim().wallClockAtStart =
        wallClock && *wallClock ? parseWallClock(wallClock) : shim().realClockAtStart;
    if (const char* stats = std::getenv("VORLA_SHIM_STATS")) shim().statsPath = stats;
    if (const char* failing = std::getenv("VORLA_SHIM_FAIL")) shim().failing = failing;
    if (const char* pushes = std::getenv("VORLA_SHIM_PUSHES"); pushes && *pushes)
        shim().pushes = openRecord(pushes, "pushed rectangles");
    if (const char* shown = std::getenv("VORLA_SHIM_SHOWN"); shown && *shown)
        shim().shown = openRecord(shown, "shown frames");
    if (const char* script = std::getenv("VORLA_SCRIPT"); script && *script) loadScript(script);
}

__attribute__((destructor)) void endShim() {
    writeStats();
    for (FILE** record : {&shim().pushes, &shim().shown}) {
        if (*record) std::fclose(*record);
        *record = nullptr;
    }
}

}  // namespace

extern "C" {

// The wall clock: the chosen start plus the time passed since, on the
// controlled clock (so that the lock screen's clock follows the scripted
// time) or, with the real clock, in real time; moved by the script's steps.
time_t time(time_t* out) noexcept {
    time_t passed = shim().realClock ? realTime() - shim().realClockAtStart
                                     : static_cast<time_t>(fake_clock::now() / 1000);
    time_t now = shim().wallClockAtStart + passed +
                 static_cast<time_t>(fake_clock::wallClockStepMs() / 1000);
    if (out) *out = now;
    return now;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    static auto real = RealFunction<SDL_Surface* (*)(int, int, int, Uint32)>("SDL_SetVideoMode");
    if (shouldFail("SDL_SetVideoMode") || !real) {
        SDL_SetError("video mode refused by vorla_test_shim");
        return nullptr;
    }
    return real(width, height, bpp, flags);
}

int TTF_Init(void) {
    static auto real = RealFunction<int (*)()>("TTF_Init");
    if (shouldFail("TTF_Init") || !real) {
        SDL_SetError("fonts refused by vorla_test_shim");
        return -1;
    }
    return real();
}

// A thread start refused as a small system refuses it: no resources.
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static auto real = RealFunction<Create>("pthread_create");
    if (shouldFail("pthread_create") || !real) return EAGAIN;
    return real(thread, attributes, start, argument);
}

}  // extern "C"
