#include "config_keys.h"
#include "drawing_layer.h"
#include "error_report.h"

namespace {
// One frame of a slide at offset a: the strip of the old picture that is
// still on screen, then the strip of the incoming one that has come in.
void DrawSlideFrame(int direction, int a, int w, int h, SDL_Surface* snapshot,
                    SDL_Surface* incoming, SDL_Surface* target) {
    SDL_Rect oldPart;
    SDL_Rect newPart;
    int oldX = 0, oldY = 0, newX = 0, newY = 0;
    switch (direction) {
    case SlideFromRight:
        oldPart = DrawingLayer::MakeRect(a, 0, w - a, h);
        newPart = DrawingLayer::MakeRect(0, 0, a, h);
        newX = w - a;
        break;
    case SlideFromLeft:
        oldPart = DrawingLayer::MakeRect(0, 0, w - a, h);
        oldX = a;
        newPart = DrawingLayer::MakeRect(w - a, 0, a, h);
        break;
    case SlideFromBottom:
        oldPart = DrawingLayer::MakeRect(0, a, w, h - a);
        newPart = DrawingLayer::MakeRect(0, 0, w, a);
        newY = h - a;
        break;
    default:  // SlideFromTop
        oldPart = DrawingLayer::MakeRect(0, 0, w, h - a);
        oldY = a;
        newPart = DrawingLayer::MakeRect(0, h - a, w, a);
        break;
    }
    ScreenSurface.Blit(oldX, oldY, snapshot, target, &oldPart);
    ScreenSurface.Blit(newX, newY, incoming, target, &newPart);
}

bool IsSlideDirection(int direction) {
    return direction >= SlideFromRight && direction <= SlideFromTop;
}
}  // namespace

void DrawingLayer::SlideScreen(int direction, SDL_Surface* incoming, SDL_Surface* target,
                               SDL_Surface* shown) {
    if (!incoming || !target || target->w != incoming->w || target->h != incoming->h) {
        ErrorReport(2, "Could not slide screen because of different sdl surface sizes.");
        return;
    }
    const ScopedSurface copy(shown ? nullptr : DuplicateSurface(target));
    SDL_Surface* snapshot = shown ? shown : copy.get();
    if (IsSlideDirection(direction)) {
        int w = target->w;
        int h = target->h;
        int limit = (direction == SlideFromRight || direction == SlideFromLeft) ? w : h;
        // A step below one pixel would never reach the end: the default
        // takes its place.
        for (long long a = ReadAtLeast(keys::SlideSpeed, 1); a <= limit;
             a += ReadAtLeast(keys::SlideSpeed, 1)) {
            DrawSlideFrame(direction, static_cast<int>(a), w, h, snapshot, incoming, target);
            Flip(target);
        }
    }
    BlitTopLeft(incoming, target);
    Flip(target);
}
