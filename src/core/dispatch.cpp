// Event dispatch of the lock screen: in the dark state only the light-up key
// wakes the display; in the lit state touches drive the three widgets.
#include <cstdlib>

#include "app.h"
#include "clock_widget.h"
#include "config_keys.h"
#include "device.h"
#include "drawing_layer.h"
#include "info_panel.h"
#include "input_descriptors.h"
#include "memory_return.h"
#include "settings_screen.h"
#include "unlock_slider.h"
#include "wait_event.h"

namespace {
// Pause before waiting again when waiting for an event fails, so that a
// failing event queue does not spin the processor.
constexpr Uint32 kFailedWaitPauseMs = 100;
// SDL 1.2's event queue holds at most this many events.
constexpr int kQueueCapacity = 128;

// Whether a loss of the input focus is SDL 1.2 on SDL 2 opening its window:
// on its dummy driver it reports the focus lost and gained again, in one go,
// before the program has shown its first frame. Only then does a regain
// already queued take the loss back; every other loss ends the program.
bool InputFocusRegainQueued() {
    if (app.firstFrameShown || !LinkedLibraryIsOnSdl2()) return false;
    SDL_Event queued[kQueueCapacity];
    const int count = SDL_PeepEvents(queued, kQueueCapacity, SDL_PEEKEVENT, SDL_ACTIVEEVENTMASK);
    for (int i = 0; i < count; ++i) {
        if (queued[i].active.gain != 0 && (queued[i].active.state & SDL_APPINPUTFOCUS)) return true;
    }
    return false;
}

// Whether the contact lands again within kChatterGapMs: a release followed
// so soon by a press is a contact chattering, not a finger's tap. The
// program waits that long, then looks for the press in the queue.
bool PressFollowsSoon() {
    SleepOutsideSdl(kChatterGapMs);
    PlatformPumpInput();
    ScreenSurface.PumpEvents();
    SDL_Event press;
    return SDL_PeepEvents(&press, 1, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWNMASK) > 0;
}

// Where the widgets stand: a motion that changes none of it moved nothing.
struct WidgetPlaces {
    int clockX, clockY, infoX, infoY, sliderX, sliderY, arrowX;
    bool operator==(const WidgetPlaces& o) const {
        return clockX == o.clockX && clockY == o.clockY && infoX == o.infoX && infoY == o.infoY &&
               sliderX == o.sliderX && sliderY == o.sliderY && arrowX == o.arrowX;
    }
};

WidgetPlaces CurrentPlaces() {
    return {clockWidget.x,  clockWidget.y,  infoPanel.x,        infoPanel.y,
            unlockSlider.x, unlockSlider.y, unlockSlider.arrowX};
}
}  // namespace

void LockScreenApp::dispatchEvents() {
    if (lit == 0) {
        // Dark: wait until the light-up key, a focus change or SDL_QUIT.
        for (;;) {
            if (WaitForEvent(&event) == 0) {
                SDL_Delay(kFailedWaitPauseMs);
                continue;
            }
            switch (event.type) {
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == ReadLightUpKey()) {
                    userActivity = true;
                    return;
                }
                ezx.setKeyLight(false);
                ezx.setScreen(false);
                break;
            case SDL_ACTIVEEVENT: onFocusEvent(event.active); return;
            case SDL_QUIT: onQuitEvent(QuitWhen::AtOnce); break;
            default: break;
            }
        }
    }

    takeMs = NowMs();
    while (PollEvent(&event)) {
        // Where the platform gives no report time, the events taken from the
        // queue together share the time the program began taking them.
        eventTimed = PlatformEventTime(event, eventMs);
        if (!eventTimed) eventMs = takeMs;
        switch (event.type) {
        case SDL_ACTIVEEVENT: onFocusEvent(event.active); break;
        case SDL_KEYUP: onKeyUp(event.key.keysym.sym); break;
        case SDL_MOUSEMOTION:
            onMotion(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN: onTouchDown(event.button.x, event.button.y); break;
        case SDL_MOUSEBUTTONUP: onTouchUp(event.button.x, event.button.y); break;
        case SDL_QUIT: onQuitEvent(QuitWhen::AfterPass); break;
        default: break;
        }
    }
}

void LockScreenApp::onFocusEvent(const SDL_ActiveEvent& active) {
    if (active.gain != 0 || active.state != SDL_APPINPUTFOCUS || InputFocusRegainQueued()) return;
    // The program is losing the phone: leave the display as the phone
    // expects it, including its own LCD sleep time, which may be 0 here.
    ezx.setScreen(true);
    ezx.setLcdSleepTime(ezx.normalLcdSleepTime);
    ezx.setBrightness(ezx.normalBrightness);
    exit(kEndStatus);
}

void LockScreenApp::onQuitEvent(QuitWhen when) {
    leaveOnQuitSignal();  // the SDL_QUIT a quit signal posts
    running = false;
    if (when == QuitWhen::AtOnce) quit();
}

void LockScreenApp::onKeyUp(int sym) {
    if (sym == ReadLightUpKey()) userActivity = true;
}

// The widgets handle their own touches; the dispatch hands every touch to
// each of them, in the same order for press, motion and release.
// A jump (jump_rule.h) is no finger's motion, nor is a stroke that would
// carry the arrow to its end without being a finger's unlock
// (stroke_rule.h): either ends the touch's drags and leaves the direction a
// released panel settles in as the last real motion gave it; the rest of
// that touch moves nothing. Every drag in progress follows any other motion.
// A touch keeps the screen lit only once it is accepted: a motion of a
// contact that does not chatter that moves a widget, or a finger's tap of
// the settings button.
void LockScreenApp::onMotion(int, int, int dx, int dy) {
    switch (touchPace.judge(dx, dy, eventMs, eventTimed)) {
    case TouchMotion::Follows: break;
    case TouchMotion::Breaks: breakTouch(); return;
    case TouchMotion::Ignored: return;
    }
    touchStroke.moved(dx, dy);
    if (unlockSlider.arrowDragging && unlockSlider.ArrowWouldUnlock(dx) &&
        !touchStroke.isFingerUnlock(arrowPressedAtRest)) {
        touchPace.breakTouch();
        breakTouch();
        return;
    }
    lastMotionDx = dx;
    lastMotionDy = dy;
    const WidgetPlaces before = CurrentPlaces();
    clockWidget.Drag(dx, dy);
    if (unlockSlider.Drag(dx, dy)) running = false;  // the unlock: this pass is the last
    infoPanel.Drag(dx, dy);
    if (!(CurrentPlaces() == before) && !touchStroke.chattering()) userActivity = true;
}

void LockScreenApp::onTouchDown(int x, int y) {
    touchPace.pressed(eventMs);
    touchStroke.pressed(eventMs);
    arrowPressedAtRest = unlockSlider.ArrowAtRest();
    clockWidget.Press(x, y);
    unlockSlider.Press(x, y);
    infoPanel.Press(x, y);
    // The press pulse held the program up: what the queue holds now was
    // reported meanwhile.
    takeMs = NowMs();
    if (unlockSlider.arrowDragging) touchPace.heldUp(takeMs);
}

// The settings button opens the settings page only for a finger's tap,
// released on the button and not followed at once by another press; any
// other release lets it go as a broken touch does.
void LockScreenApp::onTouchUp(int x, int y) {
    const bool tapped =
        touchStroke.isFingerTap(eventMs) && infoPanel.ButtonHitTest(x, y) && !PressFollowsSoon();
    endDrags();
    if (!tapped) infoPanel.LiftButton();
    if (infoPanel.ReleaseButton()) {
        userActivity = true;
        // Runs the settings page until the user leaves it; its destruction
        // puts the lock screen back. What the visit held then goes back to
        // the system.
        {
            SettingsScreen screen(wallpaper);
            takeMs = NowMs();
        }
        GiveBackFreeMemory();
    }
    touchPace.released(eventMs);
    touchStroke.released(eventMs);
}

void LockScreenApp::breakTouch() {
    endDrags();
    infoPanel.LiftButton();
}

// A released panel settles in the direction of the last motion, open only
// after a finger's pull (stroke_rule.h): the slider opens upward, the info
// panel downward.
void LockScreenApp::endDrags() {
    clockWidget.Release();
    infoPanel.Release(touchStroke.panelSettling(lastMotionDy, 1));
    unlockSlider.Release(touchStroke.panelSettling(lastMotionDy, -1));
}
