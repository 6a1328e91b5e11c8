// The light timer of the screens that hold the main loop still: the settings
// page, its soft keyboard and its key capture. While one of them is open the
// main loop's own light timer stands still; this one counts the time since
// the page opened or last accepted a touch, and once that is more than the
// light time (FPS / LightTime) they close, as their close button does: the
// page is not in use, and it must not keep the screen lit.
//
// A touch is accepted at its release when it is a finger's and the page acts
// on it: its press was taken (by the close button, the list, the keyboard or
// the capture's cancel) and it lasted at least kShortestFingerTouchMs. A
// contact that bounces on the glass in a pocket (presses and lifts within a
// few milliseconds) or a press on bare page counts for nothing. A key that
// the key capture takes counts as an accepted touch.
#pragma once

#include <SDL.h>

#include "stopwatch.h"

// A finger's tap lasts at least this long from its press to its release; a
// pocket's chatter lifts within 30 ms.
constexpr int kShortestFingerTouchMs = 40;

class PageLight {
public:
    // The page opens (the time counts from now) or closes (no time counts:
    // the keyboard or the capture used without the page is never timed).
    void open();
    void close();
    // Every press: the touch starts when the device reported it, or now
    // when that is not known. `take` marks the touch as one the page acts
    // on; the press may be taken after it was handled.
    void press(const SDL_Event& event);
    void take();
    // After a press has been handled. A release already waiting then came
    // while the handling held the program (a key's pulse): without the
    // device's report times the touch's length is not known, and such a
    // touch is taken for no finger's.
    void pressHandled();
    // Every release. True when the touch was long enough for a finger's
    // (taken or not); a taken finger's touch restarts the time.
    bool release(const SDL_Event& event);
    // Counts as an accepted touch.
    void restart();
    // Whether the light time has passed since the page opened or last
    // accepted a touch; never while no page is open.
    bool ranOut() const;
    // The time a wait may last before the light time has passed (0 once it
    // has); kWaitForever while no page is open.
    int waitLimitMs() const;

private:
    Stopwatch sinceAccepted;
    Uint32 pressMs = 0;
    bool pressing = false;
    bool taken = false;
    bool releasedWhilePressHandled = false;
};

extern PageLight pageLight;
