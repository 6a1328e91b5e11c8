#include "event_times.h"

#include <algorithm>

namespace linux_layer {
namespace {

bool IsMouse(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
           event.type == SDL_MOUSEBUTTONUP;
}

Uint8 TagOf(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
}

bool Same(const SDL_Event& a, const SDL_Event& b) {
    if (a.type != b.type || TagOf(a) != TagOf(b)) return false;
    if (a.type == SDL_MOUSEMOTION) {
        return a.motion.state == b.motion.state && a.motion.x == b.motion.x &&
               a.motion.y == b.motion.y && a.motion.xrel == b.motion.xrel &&
               a.motion.yrel == b.motion.yrel;
    }
    return a.button.button == b.button.button && a.button.state == b.button.state &&
           a.button.x == b.button.x && a.button.y == b.button.y;
}

}  // namespace

void EventTimes::Tag(SDL_Event& event) {
    if (!IsMouse(event)) return;
    last_ = static_cast<Uint8>(last_ == 255 ? 1 : last_ + 1);
    if (event.type == SDL_MOUSEMOTION) {
        event.motion.which = last_;
    } else {
        event.button.which = last_;
    }
}

void EventTimes::Pushed(const SDL_Event& event, bool known, Uint32 ms) {
    if (!IsMouse(event) || TagOf(event) == 0) return;
    entries_.push_back(Entry{event, known, ms});
    if (entries_.size() > kKept) entries_.pop_front();
}

bool EventTimes::Taken(const SDL_Event& event, Uint32& ms) {
    if (!IsMouse(event) || TagOf(event) == 0) return false;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return Same(entry.event, event); });
    if (found == entries_.end()) return false;
    const bool known = found->known;
    const Uint32 at = found->ms;
    entries_.erase(entries_.begin(), found + 1);
    if (known) ms = at;
    return known;
}

}  // namespace linux_layer
