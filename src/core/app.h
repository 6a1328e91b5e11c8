// The application object: start-up, the main loop with its lit and dark
// states, event dispatch and the orderly way out. One global instance, `app`.
#pragma once

#include <SDL.h>

#include "jump_rule.h"
#include "stopwatch.h"
#include "stroke_rule.h"

class SettingsList;

// The process's exit status: an unlock and every other way out end with
// kEndStatus; a start that failed before the lock screen was shown ends with
// kFailedStartStatus, so that whatever started the program can tell "never
// locked" from "unlocked".
constexpr int kEndStatus = 1;
constexpr int kFailedStartStatus = 2;

// The main loop's stopwatches: the frame being timed for the frame cap, the
// time since the clock and the status line were refreshed, and the time since
// the last user activity (both stopped while dark).
struct MainLoopClocks {
    Stopwatch frame;
    Stopwatch refresh;
    Stopwatch light;
};

// How a loop answers SDL_QUIT (LockScreenApp::onQuitEvent): the main loop and
// the settings page finish their pass and the main loop then quits; a loop
// that waits for its event (the dark state, the key capture) has no pass to
// finish and quits at once. The soft keyboard's loop drops SDL_QUIT with
// every other event but a touch. A quit signal ends every loop at once
// (leaveOnQuitSignal, once a pass, and at the SDL_QUIT the signal posts),
// with the values of an open settings page saved.
enum class QuitWhen { AfterPass, AtOnce };

class LockScreenApp {
public:
    LockScreenApp();
    ~LockScreenApp();

    SDL_Event event;
    int lastMotionDx = 0;
    int lastMotionDy = 0;
    bool running = false;
    bool userActivity = false;
    int lit = 1;
    SDL_Surface* wallpaper = nullptr;
    // The report time of the event being handled (the platform's, or where
    // it gives none, takeMs) and the time the dispatch began taking the
    // events now in the queue.
    Uint32 eventMs = 0;
    bool eventTimed = false;
    Uint32 takeMs = 0;
    // The time since the previous touch, which tells a jump from a finger,
    // and whether the touch in progress has jumped.
    TouchPace touchPace;
    // The touch in progress from its press, which tells a finger's unlock
    // and tap from a pocket's; whether the arrow was at its rest when the
    // touch pressed.
    TouchStroke touchStroke;
    bool arrowPressedAtRest = false;
    // Set once the main loop has shown its first frame.
    bool firstFrameShown = false;
    // Set once start-up has given the clock its position: until then quit()
    // keeps the position stored in the configuration.
    bool clockPlaced = false;
    // The settings page's list while the page is open: a quit signal saves
    // its values before the program ends, as closing the page would.
    const SettingsList* openSettings = nullptr;
    // Set when the settings page closed because no one touched it for the
    // light time: the display goes dark in the same pass.
    bool pageLeftAlone = false;

    // Starts up and runs the main loop until the program ends (through
    // quit, or exit on a fatal start-up failure).
    [[noreturn]] void run(char** argv);
    // One pass of the main loop: events, the arrow's return glide, the frame
    // shown and capped, the refresh every 2000 ms and the light timer that
    // switches between lit and dark.
    void runPass(MainLoopClocks& clocks);
    // SDL, the video mode, the fonts, the wallpaper and the widgets; a
    // failure of SDL, the video mode or the fonts ends the program.
    void startUp();
    [[noreturn]] void quit();
    // The end of a start that failed before the lock screen was shown: the
    // display restored as quit() does, exit status kFailedStartStatus.
    [[noreturn]] void endFailedStart();
    // quit() when a quit signal has arrived, the open settings page's values
    // saved first; every loop calls it once a pass.
    void leaveOnQuitSignal();
    // The wallpaper and the widgets as they stand, drawn into target.
    void drawLockScreen(SDL_Surface* target) const;
    void wake();
    void sleep();
    void flipIfLit();

    // Event dispatch (dispatch.cpp).
    void dispatchEvents();
    // The two events every loop that takes them handles alike: losing the
    // input focus ends the program at once, with the display left on;
    // SDL_QUIT ends it through quit(), when `when` says.
    void onFocusEvent(const SDL_ActiveEvent& active);
    void onQuitEvent(QuitWhen when);
    void onKeyUp(int sym);
    void onMotion(int x, int y, int dx, int dy);
    void onTouchDown(int x, int y);
    void onTouchUp(int x, int y);

private:
    // Ends every drag in progress, as a release or a jump does.
    void endDrags();
    // Ends the touch as a jump does: its drags end, the settings button is
    // let go without opening anything.
    void breakTouch();
    // The orderly end: the display restored, SDL shut down, then the
    // settings' values (when given) and the clock's place saved together;
    // the process then exits with `status`.
    [[noreturn]] void end(const SettingsList* settings, int status);
};

extern LockScreenApp app;

// The frame cap of the main loop and the settings page: with FPS / LimitFPS
// set, waits out the rest of the 1000 / FPS / ScreenMaxFPS ms budget of the
// frame that `frame` has been timing since its start.
void CapFrameRate(const Stopwatch& frame);
// Before SDL_Init: on SDL 1.2 over SDL 2, SDL 2's software renderer where
// its driver has one, OpenGL ES on its KMS/DRM driver, unless the user has
// chosen (see app.cpp).
void ChooseSdl2Renderer();
// That budget in milliseconds; 0 without the cap.
int FrameBudgetMs();
// FPS / LightTime in milliseconds: the time without activity before the
// display goes dark (a value below one second is the default).
long long LightTimeMs();
