// SDL's push functions, recorded for push_record.h.
#include "push_record.h"

#include <algorithm>
#include <utility>

#include "real_function.h"

namespace {

struct Recorder {
    push_record::Observer observer;
    int flips = 0;
    int depth = 0;  // push calls under way: SDL's own inner calls are not observed
};

// Never destroyed: the program may still push while its exit handlers run.
Recorder& recorder() {
    static Recorder& r = *new Recorder;
    return r;
}

// Shows the program's push to the observer (SDL's inner pushes pass unseen),
// then runs SDL's push unless the observer refused it. Returns whether it ran.
template <typename Show>
bool Observed(const push_record::Push& push, Show show) {
    Recorder& r = recorder();
    const bool allowed = r.depth > 0 || !r.observer || r.observer(push);
    if (allowed) {
        ++r.depth;
        show();
        --r.depth;
    }
    return allowed;
}

}  // namespace

namespace push_record {

void Observe(Observer observer) {
    recorder().observer = std::move(observer);
}

int Flips() {
    return recorder().flips;
}

std::vector<Area> PushedAreas(const Push& push) {
    if (!push.screen) return {};
    if (push.kind == Kind::Flip) return {Area{0, 0, push.screen->w, push.screen->h}};
    std::vector<Area> pushed;
    for (Area area : push.areas) {
        if (push.kind == Kind::UpdateRect) {
            if (area.w == 0) area.w = push.screen->w;
            if (area.h == 0) area.h = push.screen->h;
            if (area.x + area.w > push.screen->w || area.y + area.h > push.screen->h) continue;
        }
        pushed.push_back(area);
    }
    return pushed;
}

}  // namespace push_record

using push_record::Area;
using push_record::Kind;

extern "C" {

int SDL_Flip(SDL_Surface* screen) {
    static auto real = RealFunction<int (*)(SDL_Surface*)>("SDL_Flip");
    int result = -1;
    if (recorder().depth == 0) ++recorder().flips;
    Observed({Kind::Flip, screen, {}}, [&] { result = real ? real(screen) : -1; });
    return result;
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static auto real =
        RealFunction<void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect");
    const Area area{x, y, static_cast<int>(w), static_cast<int>(h)};
    Observed({Kind::UpdateRect, screen, {area}}, [&] {
        if (real) real(screen, x, y, w, h);
    });
}

void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    static auto real = RealFunction<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects");
    std::vector<Area> areas;
    areas.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        areas.push_back(Area{rects[i].x, rects[i].y, rects[i].w, rects[i].h});
    Observed({Kind::UpdateRects, screen, std::move(areas)}, [&] {
        if (real) real(screen, count, rects);
    });
}

}  // extern "C"
