// vorla_monkey: preloaded into the real vorla binary (LD_PRELOAD), it drives
// the program with a seeded stream of random events on the controlled clock
// of tests/support/fake_clock.cpp and watches what the program does.
//
// The events are made up as the program runs, one gesture at a time: taps
// and drags anywhere, presses and releases of every phone key, focus changes,
// bursts, pauses long enough for the light to go out, and gestures aimed at
// the widgets (the top panel and its settings button, the bottom panel and
// its arrow, the clock, the rows and close button of the settings page, the
// keys of the soft keyboard), whose places are read from the program's own
// objects. So a random stream reaches every screen: lock screen, settings
// page, soft keyboard and key capture.
//
// Environment:
//   VORLA_MONKEY_SEED     seed of the stream (default 1)
//   VORLA_MONKEY_EVENTS   events to send; then the monkey ends the program
//                         with SDL_QUIT (default 10000)
//   VORLA_MONKEY_REPORT   file receiving the report when the program ends
//   VORLA_MONKEY_SCRIPT   file receiving every event sent, as a script of
//                         tests/shim: the run can be replayed with the shim
//   VORLA_MONKEY_HANG_MS  program time with an event waiting unread that
//                         counts as a hang (5000)
//   VORLA_FAKE_TIME       wall clock at the start in seconds since 1970, as
//                         for the shim (default 1715938860), so that a run
//                         replays exactly
//
// The report (key value lines): `ending` (unlock, quit, focus, unexpected,
// hang ...), `events`, `visits` (settings page), `edits` (soft keyboard
// edits), `captures` (key captures), `dark` (times the display went dark),
// `frames`, `ms` (program time), then `last` lines: the last events read.
#include "fake_clock.h"
#include "fake_clock_renamed.h"
#include "generator_kit.h"
#include "program_state.h"
#include "push_record.h"
#include "real_function.h"
#include "theme_geometry.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr Uint32 kFirstGestureMs = 500;
constexpr Uint32 kWatchPeriodMs = 250;
constexpr unsigned kRealTimeGuardSeconds = 60;
constexpr size_t kLastEventsKept = 40;
// Frames shown without the clock moving before the monkey lets 1 ms pass:
// a program that never waits (no frame cap) still sees time go by.
constexpr int kFramesPerIdleMs = 50;

// A few symbols no phone key sends, 0 included (the key capture's cancel).
const int kOddKeys[] = {0, 8, 48, 127, 282, 300, 323};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Counts {
    uint64_t events = 0;
    uint64_t visits = 0;
    uint64_t edits = 0;
    uint64_t captures = 0;
    uint64_t dark = 0;
    uint64_t frames = 0;
};

struct Pending {
    Uint32 dueMs;
    Uint8 type;
};

struct Monkey {
    Random random{1};
    uint64_t budget = 10000;
    Uint32 hangMs = 5000;
    std::string reportPath;
    time_t wallClockAtStart = 1715938860;
    FILE* script = nullptr;
    ProgramState program;
    Counts counts;

    Uint32 lastFrameMs = 0;
    int framesAtSameMs = 0;
    bool insideWait = false;
    bool capturing = false;  // a key capture waits (SDL_WaitEvent for an event while lit)
    bool sawDark = false;
    bool keyboardWasActive = false;
    bool reported = false;
    bool active = false;        // the program's objects were found
    uint64_t lastQuitRead = 0;  // sequence numbers of events read
    uint64_t eventsRead = 0;
    SDL_Event lastRead{};
    bool runningAtLastRead = false;  // the main loop's flag when it was read
    bool unlocked = false;
    std::deque<Pending> pending;  // events sent and not yet read, in order
    std::deque<std::string> lastEvents;
};

Monkey& monkey() {
    static Monkey& m = *new Monkey;
    return m;
}

std::string Describe(const SDL_Event& e) {
    char text[96];
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        std::snprintf(text, sizeof text, "%s %d %d %d",
                      e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", int(Sint16(e.button.x)),
                      int(Sint16(e.button.y)), int(e.button.button));
        break;
    case SDL_MOUSEMOTION:
        std::snprintf(text, sizeof text, "motion %d %d %d %d", int(Sint16(e.motion.x)),
                      int(Sint16(e.motion.y)), int(e.motion.xrel), int(e.motion.yrel));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        std::snprintf(text, sizeof text, "%s %d", e.type == SDL_KEYDOWN ? "keydown" : "keyup",
                      int(e.key.keysym.sym));
        break;
    case SDL_ACTIVEEVENT:
        std::snprintf(text, sizeof text, "focus %d %d", int(e.active.gain), int(e.active.state));
        break;
    case SDL_QUIT: std::snprintf(text, sizeof text, "quit"); break;
    default: std::snprintf(text, sizeof text, "# event type %d", int(e.type)); break;
    }
    return text;
}

bool IsInputFocusLoss(const SDL_Event& e) {
    return e.type == SDL_ACTIVEEVENT && e.active.gain == 0 && e.active.state == SDL_APPINPUTFOCUS;
}

// ---- Report -----------------------------------------------------------------

void WriteReport(const char* ending) {
    Monkey& m = monkey();
    if (m.reported) return;
    m.reported = true;
    if (m.script) std::fflush(m.script);
    if (m.reportPath.empty()) return;
    FILE* out = std::fopen(m.reportPath.c_str(), "w");
    if (!out) return;
    std::fprintf(out,
                 "ending %s\nevents %llu\nvisits %llu\nedits %llu\ncaptures %llu\ndark %llu\n"
                 "frames %llu\nms %u\n",
                 ending, (unsigned long long)m.counts.events, (unsigned long long)m.counts.visits,
                 (unsigned long long)m.counts.edits, (unsigned long long)m.counts.captures,
                 (unsigned long long)m.counts.dark, (unsigned long long)m.counts.frames,
                 fake_clock::now());
    for (const std::string& line : m.lastEvents)
        std::fprintf(out, "last %s\n", line.c_str());
    std::fclose(out);
}

[[noreturn]] void FailHang(const char* why) {
    WriteReport((std::string("hang ") + why).c_str());
    std::fprintf(stderr, "vorla_monkey: hang: %s at %u ms\n", why, fake_clock::now());
    _exit(86);
}

void RealTimeGuard(int) {
    static const char message[] = "vorla_monkey: hang: no progress in real time\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(87);
}

// ---- Watching the program ---------------------------------------------------

bool Lit() {
    return monkey().program.app->lit == 1;
}

void NoteFrame() {
    Monkey& m = monkey();
    ++m.counts.frames;
    m.capturing = false;
    if (Lit()) m.sawDark = false;
    const Uint32 now = fake_clock::now();
    m.framesAtSameMs = now == m.lastFrameMs ? m.framesAtSameMs + 1 : 0;
    m.lastFrameMs = now;
    if (m.framesAtSameMs >= kFramesPerIdleMs) {
        m.framesAtSameMs = 0;
        fake_clock::advance(1);
    }
}

// The unlock is the one thing that clears the main loop's flag while a
// motion is handled (SDL_QUIT is the other way, and it is no motion).
void NoteUnlock() {
    Monkey& m = monkey();
    if (m.eventsRead > 0 && m.lastRead.type == SDL_MOUSEMOTION && m.runningAtLastRead &&
        !m.program.app->running) {
        m.unlocked = true;
    }
}

void NoteRead(const SDL_Event& e) {
    Monkey& m = monkey();
    NoteUnlock();
    ++m.eventsRead;
    m.lastRead = e;
    m.runningAtLastRead = m.program.app->running;
    if (!m.pending.empty() && m.pending.front().type == e.type) m.pending.pop_front();
    // The soft keyboard drops SDL_QUIT while it edits: that one ends nothing.
    if (e.type == SDL_QUIT && !m.program.keyboard->active) m.lastQuitRead = m.eventsRead;
    m.lastEvents.push_back(Describe(e));
    if (m.lastEvents.size() > kLastEventsKept) m.lastEvents.pop_front();
}

void NoteKeyboard() {
    Monkey& m = monkey();
    const bool active = m.program.keyboard->active;
    if (active && !m.keyboardWasActive) ++m.counts.edits;
    m.keyboardWasActive = active;
}

// What ended the program, judged at its call of exit().
const char* Ending() {
    Monkey& m = monkey();
    if (m.eventsRead > 0 && IsInputFocusLoss(m.lastRead)) return "focus";
    NoteUnlock();
    if (m.unlocked) return "unlock";
    if (m.lastQuitRead > 0) return "quit";
    return "unexpected";
}

void Watch() {
    Monkey& m = monkey();
    const Uint32 now = fake_clock::now();
    alarm(kRealTimeGuardSeconds);
    // A still, lit screen draws no frames: it is hung only if it leaves the
    // events sent to it unread.
    if (!m.insideWait && !m.pending.empty() && m.pending.front().dueMs < now &&
        now - m.pending.front().dueMs > m.hangMs) {
        FailHang("events left unread");
    }
    fake_clock::scheduleAction(now + kWatchPeriodMs, Watch);
}

// ---- Sending events -----------------------------------------------------------

void Send(Uint32 atMs, const SDL_Event& e) {
    Monkey& m = monkey();
    ++m.counts.events;
    m.pending.push_back(Pending{atMs, e.type});
    if (m.script) std::fprintf(m.script, "at %u %s\n", atMs, Describe(e).c_str());
    fake_clock::schedule(atMs, e);
}

Rect SurfaceRect(int x, int y, const SDL_Surface* s) {
    return Rect{x, y, s ? s->w : 0, s ? s->h : 0};
}

struct Point {
    int x, y;
};

Point Inside(const Rect& r) {
    Random& random = monkey().random;
    return Point{r.x + random.between(0, r.w > 0 ? r.w - 1 : 0),
                 r.y + random.between(0, r.h > 0 ? r.h - 1 : 0)};
}

// Anywhere on the screen, now and then a little or far outside it.
Point Anywhere() {
    Random& random = monkey().random;
    if (random.chance(3)) return Point{random.between(-400, 70000), random.between(-400, 70000)};
    if (random.chance(10))
        return Point{random.between(-20, theme::kScreenWidth + 20),
                     random.between(-20, theme::kScreenHeight + 20)};
    return Point{random.between(0, theme::kScreenWidth - 1),
                 random.between(0, theme::kScreenHeight - 1)};
}

int Button() {
    Random& random = monkey().random;
    return random.chance(90) ? 1 : random.between(2, 5);
}

// Touch at p, move by steps of (dx, dy) around the given direction, release
// (or, now and then, not). Returns the time after the gesture.
Uint32 Drag(Uint32 t, Point p, int dirX, int dirY, int steps, bool release = true) {
    Random& random = monkey().random;
    const int button = Button();
    Send(t, fake_clock::touchDown(p.x, p.y, button));
    for (int i = 0; i < steps; ++i) {
        t += static_cast<Uint32>(random.between(0, 40));
        int dx = dirX + random.between(-8, 8);
        int dy = dirY + random.between(-8, 8);
        if (random.chance(2)) dx = random.between(-32768, 32767);
        p.x += dx;
        p.y += dy;
        Send(t, fake_clock::motion(p.x, p.y, dx, dy));
    }
    if (release) {
        t += static_cast<Uint32>(random.between(0, 60));
        Send(t, fake_clock::touchUp(p.x, p.y, button));
    }
    return t + 1;
}

Uint32 Tap(Uint32 t, Point p) {
    Random& random = monkey().random;
    return Drag(t, p, 0, 0, random.chance(30) ? random.between(1, 3) : 0);
}

Uint32 PressKey(Uint32 t, int sym) {
    Random& random = monkey().random;
    Send(t, fake_clock::keyDown(sym));
    t += static_cast<Uint32>(random.between(0, 300));
    Send(t, fake_clock::keyUp(sym));
    return t + 1;
}

Uint32 AnyKey(Uint32 t) {
    Random& random = monkey().random;
    const int sym = random.chance(25)   ? 13
                    : random.chance(90) ? random.pick(kPhoneKeys)
                                        : random.pick(kOddKeys);
    switch (random.between(0, 9)) {
    case 0: Send(t, fake_clock::keyDown(sym)); return t + 1;
    case 1: Send(t, fake_clock::keyUp(sym)); return t + 1;
    default: return PressKey(t, sym);
    }
}

// Focus changes of the mouse focus and the visibility, gained or lost, alone
// or together; never the loss of the input focus alone, which ends the program.
Uint32 FocusChange(Uint32 t) {
    Random& random = monkey().random;
    const int states[] = {1, 4, 5, 3, 6, 7, 2, 0, 255};
    int gain = random.between(0, 1);
    int state = random.pick(states);
    if (gain == 0 && state == SDL_APPINPUTFOCUS) gain = 1;
    Send(t, fake_clock::active(gain, state));
    return t + 1;
}

SDL_Event RandomEvent() {
    Random& random = monkey().random;
    const Point p = Anywhere();
    switch (random.between(0, 5)) {
    case 0: return fake_clock::touchDown(p.x, p.y, Button());
    case 1: return fake_clock::touchUp(p.x, p.y, Button());
    case 2: return fake_clock::keyDown(random.pick(kPhoneKeys));
    case 3: return fake_clock::keyUp(random.pick(kPhoneKeys));
    default: return fake_clock::motion(p.x, p.y, random.between(-60, 60), random.between(-60, 60));
    }
}

// Many events at once or nearly so: more than SDL's queue holds.
Uint32 Burst(Uint32 t) {
    Random& random = monkey().random;
    const int n = random.between(20, 300);
    for (int i = 0; i < n; ++i) {
        if (random.chance(10)) ++t;
        Send(t, RandomEvent());
    }
    return t + 1;
}

// ---- Gestures aimed at what the program shows ---------------------------------

Rect TopPanel() {
    const InfoPanel& info = *monkey().program.info;
    return SurfaceRect(info.x, info.y, info.background);
}

Rect BottomPanel() {
    const UnlockSlider& slider = *monkey().program.slider;
    return SurfaceRect(slider.x, slider.y, slider.background);
}

// The part of r on the screen (an empty rectangle when none is).
Rect OnScreen(Rect r) {
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.w, theme::kScreenWidth),
              bottom = std::min(r.y + r.h, theme::kScreenHeight);
    return Rect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

Uint32 PullTopPanel(Uint32 t) {
    Random& random = monkey().random;
    const Rect panel = OnScreen(TopPanel());
    const bool down = random.chance(80);
    return Drag(t, Inside(panel), 0, down ? random.between(10, 40) : -random.between(10, 40),
                random.between(2, 10));
}

Uint32 PushBottomPanel(Uint32 t) {
    Random& random = monkey().random;
    const Rect panel = OnScreen(BottomPanel());
    const bool up = random.chance(80);
    return Drag(t, Inside(panel), 0, up ? -random.between(10, 40) : random.between(10, 40),
                random.between(2, 10));
}

Uint32 PressSettingsButton(Uint32 t) {
    const InfoPanel& info = *monkey().program.info;
    const Rect button = SurfaceRect(info.x + info.buttonX, info.y + info.buttonY, info.button);
    return Tap(t, Inside(OnScreen(button)));
}

Uint32 DragArrow(Uint32 t) {
    Random& random = monkey().random;
    const UnlockSlider& slider = *monkey().program.slider;
    const Rect arrow =
        SurfaceRect(slider.x + slider.arrowX, slider.y + slider.arrowY, slider.arrow);
    // Now and then all the way to the end: an unlock.
    const int step = random.chance(30) ? random.between(15, 40) : random.between(-10, 20);
    return Drag(t, Inside(OnScreen(arrow)), step, 0, random.between(2, 14), random.chance(85));
}

Uint32 DragClock(Uint32 t) {
    Random& random = monkey().random;
    const ClockWidget& clock = *monkey().program.clock;
    const Rect face = SurfaceRect(clock.x, clock.y, clock.background);
    return Drag(t, Inside(OnScreen(face)), random.between(-30, 30), random.between(-30, 30),
                random.between(1, 12));
}

// The settings page: rows of the list, drags of the list, the close button.
Uint32 SettingsGesture(Uint32 t) {
    Random& random = monkey().random;
    const int roll = random.between(1, 100);
    const int listLeft = theme::kSettingsListX;
    const int listRight = theme::kSettingsListX + theme::kSettingsListWidth - 1;
    const int aboveButton = theme::kSettingsButtonY - 1;
    if (roll <= 55)
        return Tap(t, Point{random.between(listLeft, listRight), random.between(40, aboveButton)});
    if (roll <= 85) {
        return Drag(t, Point{random.between(listLeft, listRight), random.between(40, aboveButton)},
                    0, random.between(-40, 40), random.between(1, 12), true);
    }
    return Tap(t, Point{random.between(0, theme::kScreenWidth - 1),
                        random.between(theme::kSettingsButtonY, theme::kScreenHeight - 1)});
}

// The soft keyboard: its keys (head and number layout) or, now and then, a
// touch outside it, which ends the edit.
Uint32 KeyboardGesture(Uint32 t) {
    Random& random = monkey().random;
    const KeyTable& table = *monkey().program.keys;
    if (table.keyCount < 1 || random.chance(8)) return Tap(t, Anywhere());
    const KeyRecord& key =
        table.keys[random.between(1, std::min(table.keyCount, kKeyTableSize - 1))];
    return Tap(t, Inside(Rect{key.x, key.y, key.w, key.h}));
}

Uint32 Pause(Uint32 t) {
    Random& random = monkey().random;
    // Long pauses cross the light time, so the display goes dark.
    return t + static_cast<Uint32>(random.chance(25) ? random.between(4000, 15000)
                                                     : random.between(0, 2000));
}

Uint32 Ending(Uint32 t) {
    Random& random = monkey().random;
    Send(t, random.chance(70) ? fake_clock::quit() : fake_clock::active(0, SDL_APPINPUTFOCUS));
    return t + 1;
}

Uint32 AnyGesture(Uint32 t) {
    Random& random = monkey().random;
    const int roll = random.between(1, 1000);
    if (roll <= 2) return Ending(t);
    if (roll <= 200) return Tap(t, Anywhere());
    if (roll <= 330)
        return Drag(t, Anywhere(), random.between(-30, 30), random.between(-30, 30),
                    random.between(1, 15));
    if (roll <= 470) return AnyKey(t);
    if (roll <= 510) return FocusChange(t);
    if (roll <= 530) return Burst(t);
    if (roll <= 640) return Pause(t);
    if (roll <= 740) return PullTopPanel(t);
    if (roll <= 840) return PressSettingsButton(t);
    if (roll <= 900) return PushBottomPanel(t);
    if (roll <= 950) return DragArrow(t);
    return DragClock(t);
}

Uint32 Gesture(Uint32 t) {
    Monkey& m = monkey();
    Random& random = m.random;
    if (m.program.keyboard->active && random.chance(85)) return KeyboardGesture(t);
    if (m.capturing && random.chance(50)) return random.chance(60) ? AnyKey(t) : Tap(t, Anywhere());
    if (!Lit() && random.chance(60)) return AnyKey(t);
    if (m.program.keyboard->initialised && random.chance(80)) return SettingsGesture(t);
    return AnyGesture(t);
}

// The soft keyboard's Enter key, where the table has one.
const KeyRecord* EnterKey() {
    const KeyTable& table = *monkey().program.keys;
    for (int i = 1; i <= std::min(table.keyCount, kKeyTableSize - 1); ++i) {
        if (table.keys[i].label == "Enter") return &table.keys[i];
    }
    return nullptr;
}

// After the budget: close whatever is open and end the program. The soft
// keyboard drops SDL_QUIT, so an edit is ended with its Enter key or, when
// that cannot be found, with touches anywhere until one lands outside it.
Uint32 WindDown(Uint32 t) {
    Monkey& m = monkey();
    if (m.program.keyboard->active) {
        const KeyRecord* enter = EnterKey();
        Point p = enter && m.random.chance(70)
                      ? Point{enter->x + enter->w / 2, enter->y + enter->h / 2}
                      : Anywhere();
        return Tap(t, p) + 100;
    }
    if (m.capturing) return PressKey(t, 13) + 100;
    Send(t, fake_clock::quit());
    return t + 300;
}

void Step() {
    Monkey& m = monkey();
    const Uint32 now = fake_clock::now();
    NoteKeyboard();
    Uint32 next = m.counts.events < m.budget ? Gesture(now) : WindDown(now);
    if (m.script) std::fflush(m.script);
    next += static_cast<Uint32>(m.random.between(1, 300));
    fake_clock::scheduleAction(next, Step);
}

__attribute__((constructor)) void StartMonkey() {
    Monkey& m = monkey();
    m.random = Random(EnvNumber("VORLA_MONKEY_SEED", 1));
    m.budget = EnvNumber("VORLA_MONKEY_EVENTS", 10000);
    m.hangMs = static_cast<Uint32>(EnvNumber("VORLA_MONKEY_HANG_MS", 5000));
    m.wallClockAtStart = static_cast<time_t>(EnvNumber("VORLA_FAKE_TIME", 1715938860));
    if (const char* report = std::getenv("VORLA_MONKEY_REPORT")) m.reportPath = report;
    if (const char* script = std::getenv("VORLA_MONKEY_SCRIPT"); script && *script) {
        m.script = std::fopen(script, "w");
    }
    if (!FindProgramStateIn("vorla_monkey", m.program)) return;
    m.active = true;
    push_record::Observe([](const push_record::Push&) {
        NoteFrame();
        return true;
    });
    signal(SIGALRM, RealTimeGuard);
    alarm(kRealTimeGuardSeconds);
    fake_clock::scheduleAction(kFirstGestureMs, Step);
    fake_clock::scheduleAction(kFirstGestureMs, Watch);
}

}  // namespace

// Every visit of the settings page loads its background; the program opens
// data files with open (open64 where file offsets are 64-bit).
namespace {
void NoteOpened(const char* file) {
    static const char kSettingsPage[] = "data/settings/bg.png";
    if (file && std::strcmp(file, kSettingsPage) == 0) ++monkey().counts.visits;
}

using OpenFunction = int (*)(const char*, int, ...);

int ForwardOpen(OpenFunction real, const char* file, int flags, va_list rest) {
    NoteOpened(file);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
    return real ? real(file, flags, mode) : -1;
}
}  // namespace

extern "C" {

// The wall clock follows the controlled clock from a fixed start.
time_t time(time_t* out) noexcept {
    const time_t now = monkey().wallClockAtStart + static_cast<time_t>(fake_clock::now() / 1000);
    if (out) *out = now;
    return now;
}

int SDL_PollEvent(SDL_Event* event) {
    const int found = fake_clock_SDL_PollEvent(event);
    if (!monkey().active) return found;
    if (found && event) NoteRead(*event);
    NoteKeyboard();
    return found;
}

int SDL_WaitEvent(SDL_Event* event) {
    Monkey& m = monkey();
    if (!m.active) return fake_clock_SDL_WaitEvent(event);
    // A still page sleeps until an event comes without taking it; the key
    // capture waits to take the key.
    if (event && Lit() && !m.capturing) {
        m.capturing = true;
        ++m.counts.captures;
    }
    if (!Lit() && !m.sawDark) {
        m.sawDark = true;
        ++m.counts.dark;
    }
    m.insideWait = true;
    const int found = fake_clock_SDL_WaitEvent(event);
    m.insideWait = false;
    if (found && event) NoteRead(*event);
    return found;
}

#ifndef __USE_FILE_OFFSET64
// Built with 64-bit file offsets (as the program is), the headers turn every
// call of open into open64, which the definition below takes.
int open(const char* file, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = ForwardOpen(RealFunction<OpenFunction>("open"), file, flags, rest);
    va_end(rest);
    return fd;
}
#endif

int open64(const char* file, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = ForwardOpen(RealFunction<OpenFunction>("open64"), file, flags, rest);
    va_end(rest);
    return fd;
}

void exit(int status) noexcept {
    static auto real = RealFunction<void (*)(int)>("exit");
    if (monkey().active) WriteReport(Ending());
    real(status);
    _exit(status);
}

}  // extern "C"
