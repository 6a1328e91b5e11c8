// The one record of what a program pushes to the display. Linked into a test
// binary or a preload library, the definitions of SDL_Flip, SDL_UpdateRect and
// SDL_UpdateRects in push_record.cpp take the place of SDL's, and each push
// the program makes is handed to one observer before SDL shows it. SDL's push
// functions call each other (SDL_Flip and SDL_UpdateRect end in
// SDL_UpdateRects): only the program's own call is observed, once.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

namespace push_record {

enum class Kind { Flip, UpdateRect, UpdateRects };

// A rectangle as the program gave it (SDL_UpdateRect takes a width or height
// of 0 for the screen's).
struct Area {
    int x, y, w, h;
};

struct Push {
    Kind kind;
    SDL_Surface* screen;
    std::vector<Area> areas;  // a flip has none: it pushes the whole screen
};

// Sees each push before SDL does; returning false refuses it: nothing is
// shown, and a flip returns -1.
using Observer = std::function<bool(const Push&)>;

// Replaces the observer; an empty one lets every push through unseen.
void Observe(Observer observer);

// How many frames the program has flipped since it started (refused flips
// count too).
int Flips();

// The rectangles SDL pushes for `push` on its screen: a flip's is the whole
// screen, a width or height of 0 is the screen's, and a rectangle that
// reaches past the screen's right or bottom edge is not pushed at all.
std::vector<Area> PushedAreas(const Push& push);

}  // namespace push_record
