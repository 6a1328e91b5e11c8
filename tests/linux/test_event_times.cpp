// The report times kept beside SDL's queue: each mouse event the layer
// pushed gives its own time when taken, whatever else came through the
// queue, whatever was taken without asking, and whatever SDL refused.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "event_times.h"

using linux_layer::EventTimes;

namespace {

SDL_Event Motion(int x, int y) {
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    event.motion.xrel = 1;
    return event;
}

SDL_Event Button(Uint8 type, int x, int y) {
    SDL_Event event{};
    event.button.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    return event;
}

// Tags and records one push, as the reader does; the event as it went in.
SDL_Event Push(EventTimes& times, SDL_Event event, bool known, Uint32 ms) {
    times.Tag(event);
    times.Pushed(event, known, ms);
    return event;
}

// The time asked for an event, -1 for none.
long long TimeOf(EventTimes& times, const SDL_Event& event) {
    Uint32 ms = 0;
    return times.Taken(event, ms) ? static_cast<long long>(ms) : -1;
}

TEST(EventTimes, EachEventTakenGivesItsOwnTime) {
    EventTimes times;
    const SDL_Event down = Push(times, Button(SDL_MOUSEBUTTONDOWN, 10, 20), true, 100);
    const SDL_Event moved = Push(times, Motion(15, 20), true, 117);
    const SDL_Event unknown = Push(times, Motion(20, 20), false, 0);
    const SDL_Event up = Push(times, Button(SDL_MOUSEBUTTONUP, 20, 20), true, 0xFFFFFFF0u);
    EXPECT_EQ(TimeOf(times, down), 100);
    EXPECT_EQ(TimeOf(times, moved), 117);
    EXPECT_EQ(TimeOf(times, unknown), -1);
    EXPECT_EQ(TimeOf(times, up), 0xFFFFFFF0u);
    EXPECT_EQ(TimeOf(times, up), -1) << "asked twice";
    EXPECT_EQ(times.Size(), 0u);
}

TEST(EventTimes, EventsThatSdlQueuedItselfHaveNoTimeAndChangeNothing) {
    EventTimes times;
    const SDL_Event down = Push(times, Button(SDL_MOUSEBUTTONDOWN, 10, 20), true, 100);
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    Push(times, key, true, 5);  // not a mouse event: neither tagged nor kept
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL's own mouse, and a copy of the layer's event without its tag.
    const SDL_Event own = Button(SDL_MOUSEBUTTONDOWN, 10, 20);
    for (const SDL_Event& foreign : {key, quit, own}) {
        EXPECT_EQ(TimeOf(times, foreign), -1) << static_cast<int>(foreign.type);
    }
    EXPECT_EQ(times.Size(), 1u);
    EXPECT_EQ(TimeOf(times, down), 100);
}

// Taken without asking: an event alike the one asked for, pushed earlier,
// never gives its time to it.
TEST(EventTimes, EventsTakenWithoutAskingGiveNoTimeToLaterOnes) {
    EventTimes times;
    const SDL_Event first = Push(times, Button(SDL_MOUSEBUTTONDOWN, 50, 50), true, 10);
    Push(times, Button(SDL_MOUSEBUTTONUP, 50, 50), true, 20);
    const SDL_Event again = Push(times, Button(SDL_MOUSEBUTTONDOWN, 50, 50), true, 30);
    EXPECT_NE(first.button.which, again.button.which);
    EXPECT_EQ(TimeOf(times, again), 30);
    EXPECT_EQ(TimeOf(times, first), -1) << "forgotten: it left the queue before";
    EXPECT_EQ(times.Size(), 0u);
}

// A push SDL refused was tagged but never recorded: the next event has a
// tag of its own, and the refused one, should it ever come, has no time.
TEST(EventTimes, ARefusedPushIsNotRecorded) {
    EventTimes times;
    SDL_Event refused = Motion(5, 5);
    times.Tag(refused);
    const SDL_Event next = Push(times, Motion(5, 5), true, 40);
    EXPECT_EQ(TimeOf(times, refused), -1);
    EXPECT_EQ(TimeOf(times, next), 40);
}

TEST(EventTimes, TagsAreNeverZeroAndRepeatOnlyAfter255Pushes) {
    EventTimes times;
    std::vector<int> tags;
    tags.reserve(600);
    for (int i = 0; i < 600; ++i)
        tags.push_back(Push(times, Motion(i % 240, 0), true, static_cast<Uint32>(i)).motion.which);
    for (size_t i = 0; i < tags.size(); ++i) {
        EXPECT_NE(tags[i], 0) << i;
        if (i >= 255) {
            EXPECT_EQ(tags[i], tags[i - 255]) << i;
        }
    }
    const std::set<int> window(tags.end() - 255, tags.end());
    EXPECT_EQ(window.size(), 255u);
}

// At most kKept pushes are kept: more than SDL's queue holds. The oldest are
// forgotten; every one still kept keeps its time.
TEST(EventTimes, TheOldestPushesAreForgottenBeyondWhatTheQueueHolds) {
    EventTimes times;
    std::vector<SDL_Event> pushed;
    const int count = static_cast<int>(EventTimes::kKept) + 40;
    pushed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pushed.push_back(
            Push(times, Motion(i % 240, i / 240), true, static_cast<Uint32>(1000 + i)));
    EXPECT_EQ(times.Size(), EventTimes::kKept);
    EXPECT_EQ(TimeOf(times, pushed[39]), -1);
    for (int i = 40; i < count; ++i)
        EXPECT_EQ(TimeOf(times, pushed[static_cast<size_t>(i)]), 1000 + i) << i;
}

}  // namespace
