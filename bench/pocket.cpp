// vorla_bench_pocket: preloaded into the real vorla binary (LD_PRELOAD), it
// plays a pocket's touches on the controlled clock of
// tests/support/fake_clock.cpp and tells whether they unlocked the phone.
//
// The pocket: touches pressed anywhere on the screen, each moved as the
// model chosen makes it:
//   walk      a random walk of the contact, reported 5-20 ms apart (now and
//             then the contact rests 50-500 ms without a report), a share of
//             the motions teleporting to a random point of the screen (a
//             noisy resistive panel, a second contact)
//   fabric    1-12 steps of 20-40 px in one random direction, the heading
//             turning by a Gaussian of 0.15 rad a step
//   sliding   1-15 steps of 5-40 px, the heading a Gaussian around right
//             (sigma 0.6 rad), turning by a Gaussian of 0.2 rad a step
//   creep     5-120 steps of 1-6 px, 40-600 ms apart, a random heading
//             turning by a Gaussian of 0.4 rad a step
//   twopoints a contact flipping between two points 5-200 px apart, each
//             drifting by up to 3 px a report, 2-40 reports 5-20 ms apart
//   chatter   2-12 presses and releases 3-30 ms apart within a few px,
//             0-2 motions of up to 6 px between
//   mixed     each touch one of the above
// Unless the model says otherwise each motion comes 8-20 ms after the one
// before. Between touches 20-1500 ms pass, and in 15 % of them a random
// phone key is held for 30-800 ms (none with VORLA_POCKET_KEYS=0).
//
// Environment:
//   VORLA_POCKET_SEED       seed of the stream (default 1)
//   VORLA_POCKET_MODEL      the model above (default walk)
//   VORLA_POCKET_KEYS       0: no key between touches (default 1)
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
// did), `ms` (program time), `lit_ms` (program time with the screen lit),
// `settings_opened` (times the settings page opened), `wakes` (the screen
// lit from dark), `open_lit_ms` (time lit with the slider's arrow on the
// screen), `slider_opens` (the arrow coming on the screen while lit),
// `arrow_ends` (motions of an arrow drag asking for the track's end),
// `moved_clock`, `moved_info`, `moved_slider`, `moved_arrow` (touches that
// moved each while lit), then, after an unlock, `press MS` (when the
// unlocking touch was pressed) and one `motion MS DX DY` line for each motion
// of the unlocking touch as the program read it (its time on the program's
// clock and its move).
#include "fake_clock.h"
#include "fake_clock_renamed.h"
#include "generator_kit.h"
#include "program_state.h"
#include "real_function.h"
#include "stroke_rule.h"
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
constexpr int kKeyPercent = 15;
// UnlockFault's values, None first.
constexpr int kUnlockFaults = static_cast<int>(UnlockFault::Heading) + 1;

enum class Model { Walk, Fabric, Sliding, Creep, TwoPoints, Chatter, Mixed };

struct Pocket {
    Random random{1};
    uint64_t budget = 100000;
    int teleportPercent = 30;
    int walkMin = 10, walkMax = 30;
    Model model = Model::Walk;
    bool keys = true;
    std::string reportPath;
    ProgramState program;
    bool active = false;
    bool finished = false;  // the closing SDL_QUIT is sent
    uint64_t events = 0;
    uint64_t touches = 0;
    uint64_t arrowPresses = 0;
    uint64_t settingsOpened = 0;
    bool settingsOpen = false;
    // The pipeline to an unlock: the screen lit from dark, time lit with the
    // slider open (its arrow on the screen), the slider's openings while lit,
    // and arrow strokes that asked for the track's end.
    uint64_t wakes = 0;
    Uint64 openLitMs = 0;
    bool openAtLastRead = false;
    uint64_t sliderOpens = 0;
    uint64_t arrowEnds = 0;
    bool endAskedAtLastRead = false;
    // Of those that did not unlock, for each fault of the stroke rule
    // (UnlockFault's order) the strokes it refused; a stroke broken by a
    // jump has none (the jump is not part of it).
    uint64_t endFaults[kUnlockFaults] = {};
    // What the touches moved while lit (bit 0 the clock, 1 the info panel,
    // 2 the slider, 3 the arrow): the touch in progress, and for each
    // widget the touches that moved it.
    int placesAtLastRead[5] = {};
    int touchMoved = 0;
    uint64_t touchesMoving[4] = {};
    Uint64 litMs = 0;
    Uint32 lastReadMs = 0;
    bool litAtLastRead = true;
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

Model ReadModel() {
    const char* text = std::getenv("VORLA_POCKET_MODEL");
    const std::string name = text ? text : "walk";
    const std::pair<const char*, Model> names[] = {
        {"walk", Model::Walk},   {"fabric", Model::Fabric},       {"sliding", Model::Sliding},
        {"creep", Model::Creep}, {"twopoints", Model::TwoPoints}, {"chatter", Model::Chatter},
        {"mixed", Model::Mixed}};
    for (const auto& [known, model] : names)
        if (name == known) return model;
    return Model::Walk;
}

// ---- Watching the program ---------------------------------------------------

// The places of the clock, the info panel, the slider and the arrow.
void Places(const Pocket& p, int (&places)[5]) {
    places[0] = p.program.clock->x;
    places[1] = p.program.clock->y;
    places[2] = p.program.info->y;
    places[3] = p.program.slider->y;
    places[4] = p.program.slider->arrowX;
}

// Which of the widgets moved since the last read (bits as touchMoved).
int MovedSince(const Pocket& p) {
    int now[5];
    Places(p, now);
    const int* was = p.placesAtLastRead;
    return (now[0] != was[0] || now[1] != was[1] ? 1 : 0) | (now[2] != was[2] ? 2 : 0) |
           (now[3] != was[3] ? 4 : 0) | (now[4] != was[4] ? 8 : 0);
}

// A motion of the arrow asked for the track's end: what the program made of
// it.
void NoteEndAsked(Pocket& p) {
    ++p.arrowEnds;
    const LockScreenApp& app = *p.program.app;
    if (!app.running) return;  // the unlock
    ++p.endFaults[static_cast<int>(app.touchStroke.unlockFault(app.arrowPressedAtRest))];
}

// What the event read last did, judged once the program has handled it: a
// press that took the arrow, or a motion that cleared the main loop's flag,
// the unlock (the pocket sends neither SDL_QUIT nor a focus change before
// its end).
void NoteLastRead() {
    Pocket& p = pocket();
    const SDL_Event& last = p.lastRead;
    if (last.type == SDL_MOUSEBUTTONDOWN && p.program.slider->arrowDragging) ++p.arrowPresses;
    if (p.endAskedAtLastRead) NoteEndAsked(p);
    if (last.type == SDL_MOUSEMOTION && p.program.app->lit == 1) p.touchMoved |= MovedSince(p);
    p.endAskedAtLastRead = false;
    if (last.type == SDL_MOUSEMOTION && p.runningAtLastRead && !p.program.app->running &&
        !p.unlocked) {
        p.unlocked = true;
        p.unlockDx = last.motion.xrel;
        p.unlockingTouch = p.touchMotions;
        p.unlockingPressMs = p.pressMs;
    }
    p.lastRead.type = SDL_NOEVENT;  // judged once
}

// The time lit since the event before, and each opening of the settings
// page.
void NoteScreen() {
    Pocket& p = pocket();
    const Uint32 now = fake_clock::now();
    if (p.litAtLastRead) p.litMs += now - p.lastReadMs;
    if (p.litAtLastRead && p.openAtLastRead) p.openLitMs += now - p.lastReadMs;
    p.lastReadMs = now;
    const bool lit = p.program.app->lit == 1;
    if (lit && !p.litAtLastRead) ++p.wakes;
    p.litAtLastRead = lit;
    const UnlockSlider& slider = *p.program.slider;
    const bool sliderOpen = slider.y + slider.arrowY + theme::kArrowHeight <= theme::kScreenHeight;
    if (lit && sliderOpen && !p.openAtLastRead) ++p.sliderOpens;
    p.openAtLastRead = sliderOpen;
    const bool open = p.program.app->openSettings != nullptr;
    if (open && !p.settingsOpen) ++p.settingsOpened;
    p.settingsOpen = open;
}

void NoteRead(const SDL_Event& e) {
    Pocket& p = pocket();
    NoteLastRead();
    NoteScreen();
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        for (int i = 0; i < 4; ++i)
            if (p.touchMoved & (1 << i)) ++p.touchesMoving[i];
        p.touchMoved = 0;
    }
    Places(p, p.placesAtLastRead);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        p.touchMotions.clear();
        p.pressMs = fake_clock::now();
    }
    // The default track: the arrow's rest to its end (FONT / ArrowXMax less
    // the arrow's width); the pocket leaves these settings as they are.
    constexpr int kTrackEnd = 220 - theme::kArrowWidth;
    if (e.type == SDL_MOUSEMOTION && p.program.slider->arrowDragging &&
        p.program.slider->arrowX + e.motion.xrel > kTrackEnd)
        p.endAskedAtLastRead = true;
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
    NoteScreen();
    if (p.reportPath.empty()) return;
    FILE* out = std::fopen(p.reportPath.c_str(), "w");
    if (!out) return;
    const char* ending = Ending();
    std::fprintf(out,
                 "ending %s\nevents %llu\ntouches %llu\narrow_presses %llu\nms %u\nlit_ms %llu\n"
                 "settings_opened %llu\nwakes %llu\nopen_lit_ms %llu\nslider_opens %llu\n"
                 "arrow_ends %llu\nmoved_clock %llu\nmoved_info %llu\nmoved_slider %llu\n"
                 "moved_arrow %llu\n",
                 ending, (unsigned long long)p.events, (unsigned long long)p.touches,
                 (unsigned long long)p.arrowPresses, fake_clock::now(), (unsigned long long)p.litMs,
                 (unsigned long long)p.settingsOpened, (unsigned long long)p.wakes,
                 (unsigned long long)p.openLitMs, (unsigned long long)p.sliderOpens,
                 (unsigned long long)p.arrowEnds, (unsigned long long)p.touchesMoving[0],
                 (unsigned long long)p.touchesMoving[1], (unsigned long long)p.touchesMoving[2],
                 (unsigned long long)p.touchesMoving[3]);
    for (int fault = 0; fault < kUnlockFaults; ++fault)
        std::fprintf(out, "end_fault_%d %llu\n", fault, (unsigned long long)p.endFaults[fault]);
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

// A Gaussian of the given sigma (Box-Muller).
double Gaussian(double sigma) {
    Random& random = pocket().random;
    const double u = (static_cast<double>(random.between(1, 1000000)) / 1000001.0);
    const double v = static_cast<double>(random.between(0, 999999)) / 1000000.0;
    return sigma * std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
}

double RandomHeading() {
    return pocket().random.between(0, 359) * M_PI / 180;
}

Point OnScreen(double x, double y) {
    return Point{std::clamp(static_cast<int>(std::lround(x)), 0, theme::kScreenWidth - 1),
                 std::clamp(static_cast<int>(std::lround(y)), 0, theme::kScreenHeight - 1)};
}

// A contact that moves from one place to the next; the motions' deltas are
// those of the places as the screen reports them.
struct Contact {
    double x, y;
    Point at;
    Uint32 t;
    void press() { Send(t, fake_clock::touchDown(at.x, at.y)); }
    void moveTo(double nx, double ny, Uint32 atMs) {
        x = nx;
        y = ny;
        t = atMs;
        const Point next = OnScreen(x, y);
        Send(t, fake_clock::motion(next.x, next.y, next.x - at.x, next.y - at.y));
        at = next;
    }
    void release(Uint32 atMs) {
        t = atMs;
        Send(t, fake_clock::touchUp(at.x, at.y));
    }
};

Contact PressAnywhere(Uint32 t) {
    const Point at = AnywhereOnScreen();
    Contact c{static_cast<double>(at.x), static_cast<double>(at.y), at, t};
    c.press();
    return c;
}

Uint32 MotionGap(Uint32 t) {
    return t + static_cast<Uint32>(pocket().random.between(8, 20));
}

// The walk with teleports; returns the release's time.
Uint32 WalkTouch(Uint32 t) {
    Pocket& p = pocket();
    Contact c = PressAnywhere(t);
    const int motions = p.random.between(0, kMaxMotionsPerTouch);
    for (int i = 0; i < motions; ++i) {
        const Point next = NextContact(c.at);
        c.moveTo(next.x, next.y, NextReportMs(c.t));
    }
    c.release(NextReportMs(c.t));
    return c.t;
}

// Steps of minPx-maxPx, the heading starting at `heading` and turning by a
// Gaussian of `turn` rad a step, each gapMin-gapMax ms after the one before.
Uint32 HeadingTouch(Uint32 t, int minSteps, int maxSteps, int minPx, int maxPx, double heading,
                    double turn, int gapMin, int gapMax) {
    Random& random = pocket().random;
    Contact c = PressAnywhere(t);
    const int count = random.between(minSteps, maxSteps);
    for (int i = 0; i < count; ++i) {
        const double length = random.between(minPx, maxPx);
        c.moveTo(c.x + length * std::cos(heading), c.y + length * std::sin(heading),
                 c.t + static_cast<Uint32>(random.between(gapMin, gapMax)));
        heading += Gaussian(turn);
    }
    c.release(MotionGap(c.t));
    return c.t;
}

Uint32 TwoPointsTouch(Uint32 t) {
    Random& random = pocket().random;
    Contact c = PressAnywhere(t);
    const double apart = random.between(5, 200), heading = RandomHeading();
    double points[2][2] = {{c.x, c.y},
                           {c.x + apart * std::cos(heading), c.y + apart * std::sin(heading)}};
    const int reports = random.between(2, 40);
    for (int i = 1; i <= reports; ++i) {
        for (auto& point : points) {
            point[0] += random.between(-3, 3);
            point[1] += random.between(-3, 3);
        }
        const double* to = points[i % 2];
        c.moveTo(to[0], to[1], c.t + static_cast<Uint32>(random.between(5, 20)));
    }
    c.release(c.t + static_cast<Uint32>(random.between(5, 20)));
    return c.t;
}

Uint32 ChatterTouch(Uint32 t) {
    Random& random = pocket().random;
    const Point first = AnywhereOnScreen();
    const int contacts = random.between(2, 12);
    for (int i = 0; i < contacts; ++i) {
        if (i > 0) t += static_cast<Uint32>(random.between(3, 30));
        const Point at = OnScreen(first.x + random.between(-3, 3), first.y + random.between(-3, 3));
        Contact c{static_cast<double>(at.x), static_cast<double>(at.y), at, t};
        c.press();
        const int motions = random.between(0, 2);
        for (int m = 0; m < motions; ++m) {
            c.moveTo(c.x + random.between(-6, 6), c.y + random.between(-6, 6),
                     c.t + static_cast<Uint32>(random.between(1, 10)));
        }
        c.release(c.t + static_cast<Uint32>(random.between(3, 30)));
        t = c.t;
    }
    return t;
}

Uint32 ModelTouch(Model model, Uint32 t) {
    switch (model) {
    case Model::Walk: return WalkTouch(t);
    case Model::Fabric: return HeadingTouch(t, 1, 12, 20, 40, RandomHeading(), 0.15, 8, 20);
    case Model::Sliding: return HeadingTouch(t, 1, 15, 5, 40, Gaussian(0.6), 0.2, 8, 20);
    case Model::Creep: return HeadingTouch(t, 5, 120, 1, 6, RandomHeading(), 0.4, 40, 600);
    case Model::TwoPoints: return TwoPointsTouch(t);
    case Model::Chatter: return ChatterTouch(t);
    case Model::Mixed: break;
    }
    return ModelTouch(static_cast<Model>(pocket().random.between(0, 5)), t);
}

// One touch from its press to its release; returns the release's time.
Uint32 Touch(Uint32 t) {
    Pocket& p = pocket();
    ++p.touches;
    return ModelTouch(p.model, t);
}

// The time between two touches, with a key held in it now and then;
// returns the time of the next touch.
Uint32 Between(Uint32 t) {
    Pocket& p = pocket();
    Random& random = p.random;
    const Uint32 next = t + static_cast<Uint32>(random.between(20, 1500));
    if (p.keys && random.chance(kKeyPercent)) {
        const int sym = random.pick(kPhoneKeys);
        const Uint32 down = t + (next - t) / 3;
        Send(down, fake_clock::keyDown(sym));
        Send(down + static_cast<Uint32>(random.between(30, 800)), fake_clock::keyUp(sym));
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
    p.model = ReadModel();
    p.keys = EnvNumber("VORLA_POCKET_KEYS", 1) != 0;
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
