// Millisecond stopwatch on SDL_GetTicks; all timing of the program uses it.
#pragma once

#include <SDL.h>

class Stopwatch {
public:
    Stopwatch() = default;
    void start();
    void stop();
    void pause();
    void resume();
    int elapsed() const;
    bool isStarted() const { return started; }
    bool isPaused() const { return paused; }

private:
    Uint32 startTicks = 0;
    Uint32 pausedTicks = 0;
    bool paused = false;
    bool started = false;
};
