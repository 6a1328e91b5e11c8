// SDL video on the dummy driver with the program's 240x320 screen surface
// (ScreenSurface.screen) and SDL_ttf, opened and closed around each test of a
// fixture, or once around a suite.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "drawing_layer.h"

namespace test_screen {

// Use with ASSERT_NO_FATAL_FAILURE.
inline void OpenDummyScreen(Uint32 surfaceFlags = SDL_SWSURFACE) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    ScreenSurface.screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, surfaceFlags);
    ASSERT_NE(ScreenSurface.screen, nullptr) << SDL_GetError();
    // What the library reports as the window opens (SDL 1.2 on SDL 2: the
    // focus lost and gained) is no test's input.
    SDL_PumpEvents();
    SDL_Event opened;
    while (SDL_PeepEvents(&opened, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    }
}

inline void CloseDummyScreen() {
    ScreenSurface.screen = nullptr;
    TTF_Quit();
    SDL_Quit();
}

class DummyScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDummyScreen()); }
    void TearDown() override { CloseDummyScreen(); }
};

}  // namespace test_screen
