// vorla_bench: the program's hot paths, each run N times in a loop of its
// own, for bench/run to time and to count instructions under callgrind
// (whose --toggle-collect picks the Measured* functions).
//
//   vorla_bench MEASURE N
//
// MEASURE: frame-copy (the reference: one 240x320 32-bit frame copied onto
// the screen), drag-pass (a lit pass of the main loop with one motion of a
// clock drag), list-step (one step of a settings list drag, shown),
// keyboard-frame (one frame of the soft keyboard, shown). Prints the
// nanoseconds per iteration. The passes are the main loop's own, frame cap
// and light timer included: bench/run switches the cap off and sets a long
// light time in the configuration it measures with. A lit pass with nothing
// to do is not measured: the loop sleeps until input or its next deadline
// instead of making one.
// bare-frame only opens SDL's video and shows one frame (the reference of the
// start-up time). bare-updates W H (bench/peers, under X): a bare SDL 1.2
// program that pushes one W x H rectangle for each pointer motion, the
// floor of a frame of that size on the library it runs on, until SDL_QUIT.
#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app.h"
#include "clock_widget.h"
#include "config_keys.h"
#include "drawing_layer.h"
#include "real_function.h"
#include "settings_list.h"
#include "sk_internal.h"

namespace {

// The main loop's own pass, with the loop's stopwatches running as in the
// program.
MainLoopClocks clocks;

__attribute__((noinline)) void OnePass() {
    app.runPass(clocks);
}

void StartClocks() {
    clocks.refresh.start();
    clocks.light.start();
}

__attribute__((noinline)) void MeasuredFrameCopy(long n, SDL_Surface* frame) {
    for (long i = 0; i < n; ++i) {
        SDL_BlitSurface(frame, nullptr, ScreenSurface.screen, nullptr);
        SDL_Flip(ScreenSurface.screen);
    }
}

// One motion of the clock drag: back and forth, never against a limit.
void QueueDragMotion() {
    static long motions = 0;
    const int dx = (motions++ % 2) ? 1 : -1;
    SDL_Event motion;
    std::memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 150;
    motion.motion.xrel = static_cast<Sint16>(dx);
    motion.motion.yrel = static_cast<Sint16>(dx);
    SDL_PushEvent(&motion);
}

// While a drag is measured, the next motion comes while the pass sleeps (see
// SDL_Delay below), so that each pass handles one motion.
bool motionDuringSleep = false;

void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

__attribute__((noinline)) void MeasuredDragPass(long n) {
    motionDuringSleep = true;
    QueueDragMotion();
    for (long i = 0; i < n; ++i)
        OnePass();
    motionDuringSleep = false;
}

__attribute__((noinline)) void MeasuredListStep(long n, SettingsList& list) {
    for (long i = 0; i < n; ++i) {
        list.touchMove(0, (i % 2) ? 3 : -3, 0);
        SDL_Flip(ScreenSurface.screen);
    }
}

__attribute__((noinline)) void MeasuredKeyboardFrame(long n) {
    for (long i = 0; i < n; ++i) {
        SK::RenderCore();
        SDL_Flip(SK::state.screen);
    }
}

// A whole frame in the screen's own format: copying it is a plain copy of
// 240x320 32-bit pixels, with no conversion or blending.
SDL_Surface* FullScreenFrame() {
    SDL_Surface* frame =
        SDL_ConvertSurface(ScreenSurface.screen, ScreenSurface.screen->format, SDL_SWSURFACE);
    if (frame) SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 40, 80, 120));
    return frame;
}

int Run(const std::string& measure, long n) {
    if (measure == "frame-copy") {
        SDL_Surface* frame = FullScreenFrame();
        MeasuredFrameCopy(n, frame);
        SDL_FreeSurface(frame);
    } else if (measure == "drag-pass") {
        StartClocks();
        clockWidget.dragging = true;
        MeasuredDragPass(n);
        DrainEvents();
    } else if (measure == "list-step") {
        SDL_Surface* page = FullScreenFrame();
        SettingsList list;
        list.init(page, theme::kSettingsListX, 50, theme::kSettingsListWidth,
                  theme::kSettingsListBottom - 50);
        list.draw(ScreenSurface.screen);
        list.scrollBy(60, false);  // away from both ends: every step moves
        list.touchDown();
        list.touchMove(SettingsList::kTapSlop + 1, 0, 0);  // a drag from here on
        MeasuredListStep(n, list);
        SDL_FreeSurface(page);
    } else if (measure == "keyboard-frame") {
        if (!SK::Init()) return 2;
        SK::layoutLetter = 'N';
        SK::SetTitle("Light time (sec)");
        SK::state.text = "12";
        SK::Open();
        for (int i = 0; i < 100; ++i)
            SK::RenderCore();  // past the slide-in
        MeasuredKeyboardFrame(n);
    } else {
        return 2;
    }
    return 0;
}
// The descriptor of SDL's connection to the X server, or -1.
int XConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

// Each pointer motion fills the rectangle with another colour and pushes it.
// Between events the program sleeps on the X connection (SDL_WaitEvent
// would wake it every 10 ms), as the lock screen does.
int BareUpdates(int w, int h) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return 2;
    SDL_Surface* screen = SDL_SetVideoMode(240, 320, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) return 2;
    SDL_Flip(screen);
    SDL_Rect area = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    Uint32 colour = 0;
    pollfd connection = {XConnection(), POLLIN, 0};
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
            if (event.type != SDL_MOUSEMOTION) continue;
            SDL_FillRect(screen, &area, colour += 0x010203);
            SDL_UpdateRect(screen, area.x, area.y, area.w, area.h);
        }
        poll(&connection, 1, connection.fd >= 0 ? -1 : 10);
    }
}
}  // namespace

// Takes the place of SDL's SDL_Delay in this program. While a drag is
// measured, the pass's sleep until its next event ends at once with the
// drag's next motion, as when the finger moves on during the sleep; every
// other wait sleeps in SDL's own SDL_Delay.
extern "C" void SDL_Delay(Uint32 ms) {
    using Delay = void (*)(Uint32);
    static const auto libraryDelay = RealFunction<Delay>("SDL_Delay");
    SDL_Event waiting;
    if (!motionDuringSleep)
        libraryDelay(ms);
    else if (SDL_PeepEvents(&waiting, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0)
        QueueDragMotion();
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorla_bench MEASURE N\n");
        return 2;
    }
    const std::string measure = argv[1];
    const long n = std::strtol(argv[2], nullptr, 10);
    if (measure == "bare-updates" && argc >= 4)
        return BareUpdates(static_cast<int>(n), std::atoi(argv[3]));
    if (measure == "bare-frame") {
        // The least any SDL program does before its first frame.
        SDL_Init(SDL_INIT_VIDEO);
        SDL_Flip(SDL_SetVideoMode(240, 320, 32, SDL_HWSURFACE | SDL_DOUBLEBUF));
        return 0;
    }
    app.startUp();
    app.running = true;
    const auto start = std::chrono::steady_clock::now();
    const int status = Run(measure, n);
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
        std::fprintf(stderr, "vorla_bench: cannot measure %s\n", measure.c_str());
        return status;
    }
    const double ns = std::chrono::duration<double, std::nano>(end - start).count();
    std::printf("ns_per_iteration %.1f\n", ns / static_cast<double>(n));
    return 0;  // no orderly quit: nothing of the program's end is measured
}
