// Event dispatch of the lock screen: in the dark state only the light-up key
// wakes the display; in the lit state touches drive the three widgets.
#include <cstdlib>

#include "app.h"
#include "clock_widget.h"
#include "config_keys.h"
#include "device.h"
#include "drawing_layer.h"
#include "info_panel.h"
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
                if (event.key.keysym.sym == Read(keys::LightUpKey)) {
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

    while (PollEvent(&event)) {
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
    if (sym == Read(keys::LightUpKey)) userActivity = true;
}

// The widgets handle their own touches; the dispatch hands every touch to
// each of them, in the same order for press, motion and release.
// A jump (jump_rule.h) is no finger's motion: it ends the touch's drags and
// leaves the direction a released panel settles in as the last real motion
// gave it; the rest of that touch moves nothing. Every drag in progress
// follows any other motion.
void LockScreenApp::onMotion(int, int, int dx, int dy) {
    userActivity = true;
    switch (touchPace.judge(dx, dy)) {
    case TouchMotion::Follows: break;
    case TouchMotion::Breaks:
        endDrags();
        infoPanel.LiftButton();
        return;
    case TouchMotion::Ignored: return;
    }
    lastMotionDx = dx;
    lastMotionDy = dy;
    clockWidget.Drag(dx, dy);
    if (unlockSlider.Drag(dx, dy)) running = false;  // the unlock: this pass is the last
    infoPanel.Drag(dx, dy);
}

// A touch counts for the jump rule once it has been handled: the reports that
// came meanwhile (during the press pulse, say) have waited in the queue.
void LockScreenApp::onTouchDown(int x, int y) {
    clockWidget.Press(x, y);
    unlockSlider.Press(x, y);
    infoPanel.Press(x, y);
    touchPace.pressed();
    userActivity = true;
}

void LockScreenApp::onTouchUp(int, int) {
    endDrags();
    if (infoPanel.ReleaseButton()) {
        // Runs the settings page until the user leaves it; its destruction
        // puts the lock screen back.
        SettingsScreen screen(wallpaper);
    }
    touchPace.released();
    userActivity = true;
}

// A released panel settles in the direction of the last motion.
void LockScreenApp::endDrags() {
    clockWidget.Release();
    infoPanel.Release(lastMotionDy);
    unlockSlider.Release(lastMotionDy);
}
