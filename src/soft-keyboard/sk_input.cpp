// The soft keyboard's public face and input side: set-up and release, the
// modal edit with its 25 frames per second loop, touch routing and key actions.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app.h"
#include "device.h"
#include "drawing_layer.h"
#include "page_light.h"
#include "sk_internal.h"
#include "wait_event.h"

namespace SK {
char layoutLetter = 'C';
State state;

namespace {
constexpr int kFramePeriodMs = 1000 / kFramesPerSecond;

// At most kMaxTextLength characters of a C string.
std::string Limited(const char* source) {
    return std::string(source, strnlen(source, kMaxTextLength));
}

bool Inside(int x, int y, int left, int top, int w, int h) {
    return left <= x && x <= left + w && top <= y && y <= top + h;
}

bool InsidePart(int x, int y, const PartPlace& part, const SDL_Surface* image) {
    return Inside(x, y, part.x, part.y, image->w, image->h);
}

// First key of indexes first..last drawn under (x, y) now; 0 if none. During
// a slide a tap types the key the user sees there, not the one that will be
// there once the keyboard has come to rest.
int FindKey(int first, int last, int x, int y) {
    if (first < 1) first = 1;
    if (last > keyTable.keyCount) last = keyTable.keyCount;
    for (int index = first; index <= last; ++index) {
        const SDL_Rect drawn = KeyAsDrawn(keyTable.keys[index]);
        if (Inside(x, y, drawn.x, drawn.y, drawn.w, drawn.h)) return index;
    }
    return 0;
}

int FindLayoutKey(int x, int y) {
    switch (layoutLetter) {
    case 'C': return FindKey(keyTable.charFirst, keyTable.charLast, x, y);
    case 'N': return FindKey(keyTable.numFirst, keyTable.numLast, x, y);
    default: return 0;
    }
}

// False when no key is there.
bool PerformKey(int index) {
    if (index <= 0) return false;
    DoAction(index);
    return true;
}

// Typing keys: all of the character layout but its last four keys, all of
// the number layout but its last two.
bool IsTypingKey(int index) {
    return (keyTable.charFirst <= index && index <= keyTable.charLast - 4) ||
           (keyTable.numFirst <= index && index <= keyTable.numLast - 2);
}

void AppendText(const std::string& keyText) {
    std::string& text = state.text;
    text.append(keyText, 0, kMaxTextLength - std::min<size_t>(text.size(), kMaxTextLength));
}

// Performs a control key by its label; false when the label means nothing now.
bool PerformControl(const std::string& label) {
    if (label == "HideHead" && !state.headHidden) {
        state.hideHeadRequested = true;
        return true;
    }
    if (label == "Backspace") {
        if (!state.text.empty()) state.text.pop_back();
        return true;
    }
    if (label == "Enter") {
        RequestClose();
        return true;
    }
    return false;
}

// The keyboard takes every event while it runs and acts on touches only: a
// quit request or a focus change is dropped with the rest. Every press and
// release is timed for the page's light (page_light.h); a press the keyboard
// acts on is taken.
void TakeEvents() {
    SDL_Event event;
    while (PollEvent(&event)) {
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            pageLight.press(event);
            if (event.button.button == SDL_BUTTON_LEFT && state.active &&
                HandleTouch(event.button.x, event.button.y)) {
                pageLight.take();
            }
            pageLight.pressHandled();
        } else if (event.type == SDL_MOUSEBUTTONUP) {
            pageLight.release(event);
        }
    }
}

// Ends the edit at once, as at the end of its slide-out, with the text as
// it was given: no one has touched the keyboard for the light time.
void DropEdit(const std::string& given) {
    state.text = given;
    state.hiding = true;
    EndSlide(Part::All);
}
}  // namespace

bool Init() {
    state.initialised = false;
    if (!DetectScreenSurface()) return false;
    if (!InitGraphics()) return false;
    RepeatStrips();
    SetupGeometry();
    BuildLayouts();
    state.title.clear();
    state.initialised = true;
    return true;
}

void Release() {
    ReleaseGraphics();
    state.initialised = false;
}

void SetTitle(const char* title) {
    state.title = title ? Limited(title) : std::string();
}

bool EditText(char* buffer) {
    if (!buffer || !state.initialised) return true;
    state.text = Limited(buffer);
    Open();
    if (state.active && !RunLoop()) return false;
    memcpy(buffer, state.text.c_str(), state.text.size() + 1);
    return true;
}

void Open() {
    if (state.active) return;
    state.active = true;
    state.snapshotPending = true;
    state.closeRequested = false;
    state.headHidden = false;
    state.hideHeadRequested = false;
    state.frameStill = false;
}

bool RunLoop() {
    state.snapshotPending = true;
    const std::string given = state.text;
    Stopwatch frame;
    while (state.active) {
        // SDL_QUIT is dropped as an input here, but a quit signal ends the
        // program at once.
        app.leaveOnQuitSignal();
        frame.start();
        TakeEvents();
        if (pageLight.ranOut()) {
            DropEdit(given);
            return false;
        }
        if (state.frameStill) {
            // Nothing to draw until a touch comes: asleep until an event or
            // until the page's light time has passed.
            WaitForEvent(nullptr, pageLight.waitLimitMs());
        } else {
            RenderCore();
            ScreenSurface.Flip(state.screen);
        }
        SleepRestOfFrame(frame, kFramePeriodMs);
    }
    return true;
}

bool HandleTouch(int x, int y) {
    if (!state.active || !state.initialised) return false;
    state.frameStill = false;
    const ThemeImages& images = state.images;
    if (InsidePart(x, y, state.keyboard, images.keybChar)) {
        return PerformKey(FindLayoutKey(x, y));
    }
    if (!state.title.empty() && InsidePart(x, y, state.head, images.head)) {
        return PerformKey(FindKey(keyTable.headFirst, keyTable.headLast, x, y));
    }
    if (InsidePart(x, y, state.textBox, images.tbox)) return false;
    RequestClose();
    return true;
}

void DoAction(int index) {
    if (index < 1 || index > keyTable.keyCount) return;
    const KeyRecord& key = keyTable.keys[index];
    ezx.vibrate(kVibrationMs);
    if (IsTypingKey(index)) {
        AppendText(key.keyText);
    } else if (!PerformControl(key.label)) {
        printf("SK: Undefined action for: %s\n", key.label.c_str());
        state.pressedKey = 0;
        return;
    }
    state.pressedKey = index;
}

void RequestClose() {
    state.closeRequested = true;
    SlideOut(Part::All);
}
}  // namespace SK
