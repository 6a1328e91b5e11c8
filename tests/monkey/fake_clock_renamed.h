// The test clock's two event calls under the names fake_clock_renamed.cpp
// gives them, for a preload library that wraps SDL_PollEvent and
// SDL_WaitEvent to see every event the program reads (the monkey, the
// pocket benchmark).
#pragma once

#include <SDL.h>

extern "C" int fake_clock_SDL_PollEvent(SDL_Event* event);
extern "C" int fake_clock_SDL_WaitEvent(SDL_Event* event);
