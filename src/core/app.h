// The application object: start-up, the main loop with its lit and dark
// states, event dispatch and the orderly way out. One global instance, `app`.
#pragma once

#include <SDL.h>

#include "stopwatch.h"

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
    // Set once start-up has given the clock its position: until then quit()
    // keeps the position stored in the configuration.
    bool clockPlaced = false;

    bool run(char** argv);
    bool startUp();
    [[noreturn]] void quit();
    // quit() when a quit signal has arrived; every loop calls it once a pass.
    void leaveOnQuitSignal();
    void wake();
    void sleep();
    void flipIfLit();

    // Event dispatch (dispatch.cpp).
    void dispatchEvents();
    void onFocusEvent(const SDL_ActiveEvent& active);
    void onKeyUp(int sym);
    void onMotion(int x, int y, int dx, int dy);
    void onTouchDown(int x, int y);
    void onTouchUp(int x, int y);
};

extern LockScreenApp app;

// The frame cap of the main loop and the settings page: with FPS / LimitFPS
// set, waits out the rest of the 1000 / FPS / ScreenMaxFPS ms budget of the
// frame that `frame` has been timing since its start.
void CapFrameRate(const Stopwatch& frame);
