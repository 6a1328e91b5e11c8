#include "app.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "build_date.h"  // VORLA_BUILD_DATE, DD.MM.YYYY, the day of the build
#include "clock_widget.h"
#include "config_keys.h"
#include "device.h"
#include "drawing_layer.h"
#include "error_report.h"
#include "info_panel.h"
#include "missing_files.h"
#include "quit_signals.h"
#include "settings_list.h"
#include "unlock_slider.h"
#include "version.h"
#include "wait_event.h"

namespace {
constexpr int kVideoBitsPerPixel = 32;
constexpr int kRefreshMs = 2000;
constexpr useconds_t kDarkPauseMicros = 500000;

// The whole screen as a source rectangle, for drawing the wallpaper.
SDL_Rect WholeScreen() {
    return DrawingLayer::MakeRect(0, 0, kScreenWidth, kScreenHeight);
}

void DrawWallpaper(SDL_Surface* wallpaper, SDL_Surface* target) {
    SDL_Rect whole = WholeScreen();
    ScreenSurface.BlitTopLeft(wallpaper, target, &whole);
}

// The lock screen takes keys as key symbols and never types composed text,
// so X's input method, which SDL opens at start, has no use for the
// locale's table of compose sequences: an empty one keeps the table's
// 0.4 MiB out of memory. Without X this does nothing.
void SkipComposeTable() {
    setenv("XCOMPOSEFILE", "/dev/null", 1);
}

// Whether SDL 2 may show the frames with its KMS/DRM driver: named, or
// none named and no X or Wayland display to find first.
bool MayUseKmsDrm() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return strcasecmp(driver, "kmsdrm") == 0;
    return !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY");
}

// The video drivers that can show a lock screen, in the order they are
// tried when the user names none: a display server, then the console's
// frame buffer (or KMS/DRM on SDL 2). SDL's text-mode drivers (libcaca,
// aalib) and its headless ones would take the terminal or show nothing.
std::vector<const char*> LockScreenDrivers() {
    if (LinkedLibraryIsOnSdl2()) return {"x11", "wayland", "kmsdrm"};
    return {"x11", "fbcon"};
}

SDL_Surface* SetLockScreenMode() {
    return SDL_SetVideoMode(kScreenWidth, kScreenHeight, kVideoBitsPerPixel,
                            SDL_HWSURFACE | SDL_DOUBLEBUF);
}

// SDL video and the video mode on the driver the user named
// (SDL_VIDEODRIVER), as named. Each step's failure is reported with SDL's
// error text: none left over from a step before it.
void StartNamedVideo() {
    SDL_ClearError();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) ErrorReport(3, "Failed initializing SDL Video.");
    SDL_ClearError();
    ScreenSurface.screen = SetLockScreenMode();
    if (!ScreenSurface.screen) {
        char message[64];
        snprintf(message, sizeof message, "Failed setting video mode: %dx%d @ %d bits",
                 kScreenWidth, kScreenHeight, kVideoBitsPerPixel);
        ErrorReport(3, message);
    }
}

// With no driver named: the first of the lock screen's drivers that starts
// and gives the lock screen its video mode (SDL 1.2 on SDL 2 may start its
// video and refuse the mode). None doing so is a failed start naming each
// driver tried with SDL's error.
void StartFirstDisplay() {
    std::string tried;
    for (const char* driver : LockScreenDrivers()) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        SDL_ClearError();
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            ScreenSurface.screen = SetLockScreenMode();
            if (ScreenSurface.screen) return;
        }
        tried += std::string(tried.empty() ? "" : ", ") + driver + " (" + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    unsetenv("SDL_VIDEODRIVER");
    // Each driver's error is in the message already.
    SDL_ClearError();
    ErrorReport(3, "Failed initializing SDL Video: no display found; looked for ", tried.c_str(),
                ".", "", "");
}

// The display of the lock screen: SDL video with its video mode set.
void OpenDisplay() {
    const char* named = getenv("SDL_VIDEODRIVER");
    if (named && *named) {
        StartNamedVideo();
    } else {
        StartFirstDisplay();
    }
}

// A fade of negative length cannot be paced: the default takes its place.
int FadeTime() {
    return std::min(ReadAtLeast(keys::FadeTime, 0), kMaxFadeMs);
}

// While lit and nothing moves there is nothing to draw until an event or the
// first deadline: the next refresh or the light going out, each due once its
// stopwatch shows more than its time.
int IdleWaitMs(const Stopwatch& refresh, const Stopwatch& light) {
    long long wait = kRefreshMs + 1 - static_cast<long long>(refresh.elapsed());
    if (light.isStarted()) wait = std::min(wait, LightTimeMs() + 1 - light.elapsed());
    return static_cast<int>(std::clamp(wait, 0LL, static_cast<long long>(kRefreshMs + 1)));
}

// Each redraws only what changed; what they push reaches the display in one
// update.
void RefreshWidgets() {
    ScreenSurface.HoldPushes();
    clockWidget.Refresh();
    infoPanel.UpdateStatus();
    ScreenSurface.PushHeld();
}
}  // namespace

// SDL 1.2 on SDL 2 shows its frames through OpenGL unless told otherwise:
// without a graphics processor that is Mesa's software OpenGL, with about
// 45 MiB of private memory and a thread per processor. A 240x320 screen
// needs none of it: SDL 2's software renderer, putting the frames straight
// into the window, shows the same pixels. Its KMS/DRM driver has no such
// way, and with the renderer SDL 2 picks there by itself the display stays
// black: there OpenGL ES is asked for. Each setting the user has made stays;
// the classic library reads none of them.
void ChooseSdl2Renderer() {
    if (MayUseKmsDrm()) {
        setenv("SDL_RENDER_DRIVER", "opengles2", 0);
        return;
    }
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
}

LockScreenApp::LockScreenApp() {
    printf("\n Application:\t%s\n Version:\t%s\n Author:\t%s\n Build:\t\t%s\n\n", kAppName,
           kAppVersion, kAppAuthor, VORLA_BUILD_DATE);
    ScreenSurface.screen = nullptr;
    ezx.setScreen(true);
    ezx.setBrightness(ezx.brightness);
}

LockScreenApp::~LockScreenApp() {
    ScreenSurface.FreeSurface(wallpaper);
    wallpaper = nullptr;
}

// A light time below one second would put the lights out again right after
// every wake: the default takes its place.
long long LightTimeMs() {
    return static_cast<long long>(ReadAtLeast(keys::LightTime, 1)) * 1000;
}

int FrameBudgetMs() {
    if (!Read(keys::LimitFPS)) return 0;
    // A rate below one frame per second cannot divide the second.
    return 1000 / ReadAtLeast(keys::ScreenMaxFPS, 1);
}

void CapFrameRate(const Stopwatch& frame) {
    SleepRestOfFrame(frame, FrameBudgetMs());
}

void LockScreenApp::run(char** argv) {
    (void)argv;  // the program has no options of its own
    MainLoopClocks clocks;
    startUp();

    clocks.refresh.start();
    clocks.light.start();
    running = true;
    if (Read(keys::UnlockStartupVisible)) unlockSlider.ShowHide(-1);
    if (Read(keys::InfoStartupVisible)) infoPanel.ShowHide(1);

    while (running)
        runPass(clocks);
    quit();
}

void LockScreenApp::runPass(MainLoopClocks& clocks) {
    Stopwatch& refresh = clocks.refresh;
    Stopwatch& light = clocks.light;
    leaveOnQuitSignal();
    clocks.frame.start();
    dispatchEvents();
    if (unlockSlider.arrowReturning && unlockSlider.ReturnStep()) running = false;
    flipIfLit();
    firstFrameShown = true;
    if (lit == 1 && running && !unlockSlider.arrowReturning) {
        // Nothing moves: asleep until an event or the first deadline, but
        // not before the frame's budget is out, as the cap asks.
        WaitForEvent(nullptr, std::max(IdleWaitMs(refresh, light),
                                       FrameBudgetMs() - clocks.frame.elapsed()));
    }
    CapFrameRate(clocks.frame);

    if (refresh.isStarted() && refresh.elapsed() > kRefreshMs) {
        RefreshWidgets();
        refresh.start();
    }

    // A page left alone for the light time closed: no one has touched the
    // phone since, whatever its opening counted.
    const bool leftAlone = std::exchange(pageLeftAlone, false);
    if (std::exchange(userActivity, false) && !leftAlone) {
        if (!light.isStarted()) {
            refresh.start();
            RefreshWidgets();
            wake();
        }
        light.start();
    } else if (light.isStarted() && (leftAlone || light.elapsed() > LightTimeMs())) {
        light.stop();
        refresh.stop();
        sleep();
    }
}

void LockScreenApp::startUp() {
    SkipComposeTable();
    ChooseSdl2Renderer();
    OpenDisplay();
    FindInputDescriptors();
    SDL_ClearError();
    if (TTF_Init() < 0) ErrorReport(3, "Failed initializing TTF.");
    SDL_ShowCursor(SDL_DISABLE);
    ScreenSurface.ClearSurface(ScreenSurface.screen);

    char path[256];
    ezx.wallpaperPath(path);
    wallpaper = ScreenSurface.LoadWallpaperFile(path);
    if (!wallpaper) SayWallpaperMissing(path);
    DrawWallpaper(wallpaper, ScreenSurface.screen);
    ScreenSurface.Flip(ScreenSurface.screen);

    int clockY = Read(keys::ClockY);
    int clockX = Read(keys::ClockX);
    clockWidget.Create(clockX, clockY, wallpaper);
    clockPlaced = true;
    unlockSlider.Create(wallpaper);
    infoPanel.Create(wallpaper);
}

void LockScreenApp::drawLockScreen(SDL_Surface* target) const {
    DrawWallpaper(wallpaper, target);
    clockWidget.Compose(target, false);
    unlockSlider.Draw(target, false);
    infoPanel.Draw(target, false);
}

void LockScreenApp::wake() {
    drawLockScreen(ScreenSurface.screen);
    ScreenSurface.Flip(ScreenSurface.screen);
    ezx.fadeIn(FadeTime());
    ezx.setLcdSleepTime(ezx.normalLcdSleepTime);
    lit = 1;
}

void LockScreenApp::sleep() {
    ezx.fadeOut(FadeTime());
    ezx.setLcdSleepTime(0);
    ScreenSurface.ClearSurface(ScreenSurface.screen);
    ScreenSurface.Flip(ScreenSurface.screen);
    if (Read(keys::EnableFade) && !quit_signals::Received()) usleep(kDarkPauseMicros);
    ezx.setScreen(false);
    lit = 0;
}

void LockScreenApp::quit() {
    end(nullptr, kEndStatus);
}

void LockScreenApp::endFailedStart() {
    end(nullptr, kFailedStartStatus);
}

void LockScreenApp::end(const SettingsList* settings, int status) {
    running = false;
    ezx.vibrate(kVibrationMs);
    ezx.setScreen(true);
    ezx.setLcdSleepTime(ezx.normalLcdSleepTime);
    ezx.setBrightness(ezx.normalBrightness);
    if (TTF_WasInit()) TTF_Quit();
    quit_signals::StopSdlWakeups();
    SDL_Quit();
    // The video surface went with SDL_Quit.
    ScreenSurface.screen = nullptr;
    {
        ConfigSave save;  // everything saved here reaches the file together
        if (settings) settings->save();
        Write(keys::ClockX, clockPlaced ? clockWidget.x : Read(keys::ClockX));
        Write(keys::ClockY, clockPlaced ? clockWidget.y : Read(keys::ClockY));
    }
    // Everything printed so far is out before the exit handlers run.
    fflush(stdout);
    exit(status);
}

void LockScreenApp::leaveOnQuitSignal() {
    if (quit_signals::Received()) end(openSettings, kEndStatus);
}

void LockScreenApp::flipIfLit() {
    if (lit == 1) ScreenSurface.ShowScreenChanges();
}
