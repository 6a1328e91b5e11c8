// vorla_bench_pocket: preloaded into the real vorla binary (LD_PRELOAD), it
// plays a pocket's touches on the controlled clock of
// tests/support/fake_clock.cpp and tells whether they unlocked the phone.
//
// The pocket: touches pressed anywhere on the screen, each followed by a
// random walk of the contact, reported 5-20 ms apart (a panel of 50 to 200
// reports a second; now and then the contact rests 50-500 ms without a
// report). A share of the motions teleports to a random point of the screen
// (a noisy resistive panel, a second contact). Between touches 20-2000 ms
// pass, and in 30 % of them a random phone key is pressed.
//
// Environment:
//   VORLA_POCKET_SEED       seed of the stream (default 1)
//   VORLA_POCKET_EVENTS     pocket events to send (presses, motions,
//                           releases, keys); then the pocket ends the program
//                           with SDL_QUIT (default 100000)
//   VORLA_POCKET_TELEPORTS  percentage of motions that teleport (30)
//   VORLA_POCKET_WALK       "MIN-MAX": the length of a walk's step in pixels
//                           (10-30)
//   VORLA_POCKET_REPORT     file receiving the report when the program ends
//
// The report (key value lines): `ending` (unlock, quit or unexpected),
// `events` sent, `touches`, `arrow_presses` (presses that took the arrow),
// `unlock_dx` (the horizontal move of the motion that unlocked, when one
// did), `ms` (program time), then, after an unlock, `press MS` (when the
// unlocking touch was pressed) and one `motion MS DX DY` line for each motion
// of the unlocking touch as the program read it (its time on the program's
// clock and its move).
#include "fake_clock.h"
#include "fake_clock_renamed.h"
#include "generator_kit.h"
#include "program_state.h"
#include "real_function.h"
#include "theme_geometry.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr Uint32 kFirstTouchMs = 500;
constexpr int kMaxMotionsPerTouch = 40;
constexpr int kRestPercent = 10;
constexpr int kKeyPercent = 30;

struct Pocket {
    Random random{1};
    uint64_t budget = 100000;
    int teleportPercent = 30;
    int walkMin = 10, walkMax = 30;
    std::string reportPath;
    ProgramState program;
    bool active = false;
    bool finished = false;  // the closing SDL_QUIT is sent
    uint64_t events = 0;
    uint64_t touches = 0;
    uint64_t arrowPresses = 0;
    SDL_Event lastRead{};
    bool runningAtLastRead = false;
    bool unlocked = false;
    int unlockDx = 0;  // the horizontal move of the motion that unlocked
    // The motions read since the last press: (program time, dx, dy).
    std::vector<std::array<int, 3>> touchMotions;
    std::vector<std::array<int, 3>> unlockingTouch;
    Uint32 pressMs = 0;  // when the last press was read
    Uint32 unlockingPressMs = 0;
};

Pocket& pocket() {
    static Pocket& p = *new Pocket;
    return p;
}

void ReadWalk(Pocket& p) {
    const char* text = std::getenv("VORLA_POCKET_WALK");
    if (!text || std::sscanf(text, "%d-%d", &p.walkMin, &p.walkMax) != 2 || p.walkMin < 0 ||
        p.walkMax < p.walkMin) {
        p.walkMin = 10;
        p.walkMax = 30;
    }
}

// ---- Watching the program ---------------------------------------------------

// What the event read last did, judged once the program has handled it: a
// press that took the arrow, or a motion that cleared the main loop's flag,
// the unlock (the pocket sends neither SDL_QUIT nor a focus change before
// its end).
void NoteLastRead() {
    Pocket& p = pocket();
    const SDL_Event& last = p.lastRead;
    if (last.type == SDL_MOUSEBUTTONDOWN && p.program.slider->arrowDragging) ++p.arrowPresses;
    if (last.type == SDL_MOUSEMOTION && p.runningAtLastRead && !p.program.app->running &&
        !p.unlocked) {
        p.unlocked = true;
        p.unlockDx = last.motion.xrel;
        p.unlockingTouch = p.touchMotions;
        p.unlockingPressMs = p.pressMs;
    }
    p.lastRead.type = SDL_NOEVENT;  // judged once
}

void NoteRead(const SDL_Event& e) {
    Pocket& p = pocket();
    NoteLastRead();
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        p.touchMotions.clear();
        p.pressMs = fake_clock::now();
    }
    if (e.type == SDL_MOUSEMOTION)
        p.touchMotions.push_back(
            {static_cast<int>(fake_clock::now()), e.motion.xrel, e.motion.yrel});
    p.lastRead = e;
    p.runningAtLastRead = p.program.app->running;
}

const char* Ending() {
    Pocket& p = pocket();
    if (p.unlocked) return "unlock";
    return p.finished ? "quit" : "unexpected";
}

void WriteReport() {
    Pocket& p = pocket();
    NoteLastRead();
    if (p.reportPath.empty()) return;
    FILE* out = std::fopen(p.reportPath.c_str(), "w");
    if (!out) return;
    const char* ending = Ending();
    std::fprintf(out, "ending %s\nevents %llu\ntouches %llu\narrow_presses %llu\nms %u\n", ending,
                 (unsigned long long)p.events, (unsigned long long)p.touches,
                 (unsigned long long)p.arrowPresses, fake_clock::now());
    if (p.unlocked) std::fprintf(out, "unlock_dx %d\npress %u\n", p.unlockDx, p.unlockingPressMs);
    for (const auto& [ms, dx, dy] : p.unlockingTouch)
        std::fprintf(out, "motion %d %d %d\n", ms, dx, dy);
    std::fclose(out);
}

// ---- The pocket's touches -----------------------------------------------------

void Send(Uint32 atMs, const SDL_Event& e) {
    ++pocket().events;
    fake_clock::schedule(atMs, e);
}

struct Point {
    int x, y;
};

Point AnywhereOnScreen() {
    Random& random = pocket().random;
    return Point{random.between(0, theme::kScreenWidth - 1),
                 random.between(0, theme::kScreenHeight - 1)};
}

// The contact's next place: a teleport to anywhere, or a step of the walk
// in any direction, kept on the screen.
Point NextContact(Point at) {
    Pocket& p = pocket();
    if (p.random.chance(p.teleportPercent)) return AnywhereOnScreen();
    const double length = p.random.between(p.walkMin, p.walkMax);
    const double angle = p.random.between(0, 359) * M_PI / 180;
    const int x = at.x + static_cast<int>(std::lround(length * std::cos(angle)));
    const int y = at.y + static_cast<int>(std::lround(length * std::sin(angle)));
    return Point{std::clamp(x, 0, theme::kScreenWidth - 1),
                 std::clamp(y, 0, theme::kScreenHeight - 1)};
}

Uint32 NextReportMs(Uint32 t) {
    Random& random = pocket().random;
    const bool rested = random.chance(kRestPercent);
    return t + static_cast<Uint32>(rested ? random.between(50, 500) : random.between(5, 20));
}

// One touch from its press to its release; returns the release's time.
Uint32 Touch(Uint32 t) {
    Pocket& p = pocket();
    ++p.touches;
    Point at = AnywhereOnScreen();
    Send(t, fake_clock::touchDown(at.x, at.y));
    const int motions = p.random.between(0, kMaxMotionsPerTouch);
    for (int i = 0; i < motions; ++i) {
        t = NextReportMs(t);
        const Point next = NextContact(at);
        Send(t, fake_clock::motion(next.x, next.y, next.x - at.x, next.y - at.y));
        at = next;
    }
    t = NextReportMs(t);
    Send(t, fake_clock::touchUp(at.x, at.y));
    return t;
}

// The time between two touches, with a key pressed in it now and then;
// returns the time of the next touch.
Uint32 Between(Uint32 t) {
    Random& random = pocket().random;
    const Uint32 next = t + static_cast<Uint32>(random.between(20, 2000));
    if (random.chance(kKeyPercent)) {
        const int sym = random.pick(kPhoneKeys);
        const Uint32 down = t + (next - t) / 3;
        Send(down, fake_clock::keyDown(sym));
        Send(down + static_cast<Uint32>(random.between(50, 300)), fake_clock::keyUp(sym));
    }
    return next;
}

void Step() {
    Pocket& p = pocket();
    if (p.events >= p.budget) {
        p.finished = true;
        fake_clock::schedule(fake_clock::now(), fake_clock::quit());
        return;
    }
    fake_clock::scheduleAction(Between(Touch(fake_clock::now())), Step);
}

__attribute__((constructor)) void StartPocket() {
    Pocket& p = pocket();
    p.random = Random(EnvNumber("VORLA_POCKET_SEED", 1));
    p.budget = EnvNumber("VORLA_POCKET_EVENTS", 100000);
    p.teleportPercent = static_cast<int>(std::min<uint64_t>(
        EnvNumber("VORLA_POCKET_TELEPORTS", static_cast<uint64_t>(p.teleportPercent)), 100));
    ReadWalk(p);
    if (const char* report = std::getenv("VORLA_POCKET_REPORT")) p.reportPath = report;
    if (!FindProgramStateIn("vorla_bench_pocket", p.program)) return;
    p.active = true;
    fake_clock::scheduleAction(kFirstTouchMs, Step);
}

}  // namespace

extern "C" {

int SDL_PollEvent(SDL_Event* event) {
    const int found = fake_clock_SDL_PollEvent(event);
    if (pocket().active && found && event) NoteRead(*event);
    return found;
}

int SDL_WaitEvent(SDL_Event* event) {
    const int found = fake_clock_SDL_WaitEvent(event);
    if (pocket().active && found && event) NoteRead(*event);
    return found;
}

void exit(int status) noexcept {
    static auto real = RealFunction<void (*)(int)>("exit");
    if (pocket().active) WriteReport();
    real(status);
    _exit(status);
}

}  // extern "C"
