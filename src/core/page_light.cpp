/*
 * Measures a touch from press to release and restarts a stopwatch when a finger's touch was also
 * taken. pressHandled belongs between the two, after the press was acted on, because it looks for
 * a release already queued. The stopwatch runs only between open and close, and both ranOut and
 * waitLimitMs read it.
 */
#include "page_light.h"

#include <algorithm>
#include <climits>

#include "app.h"
#include "drawing_layer.h"
#include "input_descriptors.h"
#include "wait_event.h"

PageLight pageLight;

namespace {
bool ReleaseWaiting() {
    PlatformPumpInput();
    ScreenSurface.PumpEvents();
    SDL_Event waiting;
    return SDL_PeepEvents(&waiting, 1, SDL_PEEKEVENT, SDL_MOUSEBUTTONUPMASK) > 0;
}
}  // namespace

void PageLight::open() {
    sinceAccepted.start();
    pressing = false;
    taken = false;
}

void PageLight::close() {
    sinceAccepted.stop();
    pressing = false;
    taken = false;
}

void PageLight::press(const SDL_Event& event) {
    pressMs = ReportTimeOrNow(event);
    pressing = true;
    taken = false;
    releasedWhilePressHandled = false;
}

void PageLight::pressHandled() {
    if (pressing) releasedWhilePressHandled = ReleaseWaiting();
}

void PageLight::take() {
    if (pressing) taken = true;
}

bool PageLight::release(const SDL_Event& event) {
    if (!pressing) return false;
    pressing = false;
    Uint32 releaseMs = 0;
    const bool timeKnown = PlatformEventTime(event, releaseMs);
    if (!timeKnown) releaseMs = NowMs();
    // The signed difference stays right when the clock wraps between press and release.
    const bool fingers = (timeKnown || !releasedWhilePressHandled) &&
                         static_cast<Sint32>(releaseMs - pressMs) >= kShortestFingerTouchMs;
    if (fingers && taken) restart();
    taken = false;
    return fingers;
}

void PageLight::restart() {
    if (sinceAccepted.isStarted()) sinceAccepted.start();
}

bool PageLight::ranOut() const {
    return sinceAccepted.isStarted() && sinceAccepted.elapsed() > LightTimeMs();
}

int PageLight::waitLimitMs() const {
    if (!sinceAccepted.isStarted()) return kWaitForever;
    // ranOut needs more than the light time, hence the extra millisecond: at exactly the light
    // time 1 ms is left, not 0.
    const long long left = LightTimeMs() + 1 - sinceAccepted.elapsed();
    return static_cast<int>(std::clamp(left, 0LL, static_cast<long long>(INT_MAX)));
}
