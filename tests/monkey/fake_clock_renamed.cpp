// The test clock with its two event calls renamed (fake_clock_renamed.h), so
// that a preload library can wrap them and see every event the program reads.
#define SDL_PollEvent fake_clock_SDL_PollEvent
#define SDL_WaitEvent fake_clock_SDL_WaitEvent
#include "fake_clock.cpp"  // NOLINT(bugprone-suspicious-include)
