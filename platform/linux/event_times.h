// The report times of the mouse events that the layer's touch reader pushes
// into SDL's queue. SDL 1.2's events carry no time, so the times are kept
// beside the queue, in the order of the pushes, and each event is marked
// with a tag in its `which` (the mouse's index, which SDL 1.2's one mouse
// leaves 0): an event taken from the queue is matched by its tag and its
// contents, never by its place alone, so that events SDL queued itself,
// events taken without their time being asked for and pushes SDL refused
// (a full queue) cannot give an event another one's time.
//
// Tags run from 1 to 255 and at most kKept pushes are remembered. SDL's
// queue holds fewer events than that (127 in SDL 1.2), and its order is
// first in, first out: an event still in the queue is among the last kKept
// pushes, whose tags are all different.
#pragma once

#include <SDL.h>

#include <deque>

namespace linux_layer {

class EventTimes {
public:
    static constexpr size_t kKept = 128;

    // Gives a mouse event its tag, just before it is pushed (others are left
    // as they are).
    void Tag(SDL_Event& event);
    // The tagged event is in SDL's queue now; `known` tells whether `ms`,
    // its report time on the program's clock (NowMs), is known.
    void Pushed(const SDL_Event& event, bool known, Uint32 ms);
    // An event just taken from SDL's queue: true, with its report time, when
    // it is one pushed here with a known time. Its record and those of every
    // earlier push are forgotten (they have left the queue).
    bool Taken(const SDL_Event& event, Uint32& ms);
    // How many pushes are remembered.
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        SDL_Event event;
        bool known;
        Uint32 ms;
    };
    std::deque<Entry> entries_;
    Uint8 last_ = 0;
};

}  // namespace linux_layer
