// Choosing the light-up key by pressing it, and the names of the phone's keys.
#include <cstdio>

#include "app.h"
#include "drawing_layer.h"
#include "page_light.h"
#include "setting_item.h"
#include "settings_list.h"
#include "wait_event.h"

namespace {
struct KeyNameEntry {
    int code;
    const char* name;
};

// SDL 1.2 key symbols as the phone's keypad delivers them; the modifier key
// turns a key into one of the letters a to n.
constexpr KeyNameEntry kKeyNames[] = {
    {SDLK_RETURN, "OK"},       {SDLK_PAUSE, "Camera"},     {SDLK_ESCAPE, "Hang"},
    {SDLK_SPACE, "Call"},      {SDLK_PLUS, "Vol+"},        {SDLK_MINUS, "Vol-"},
    {SDLK_a, "Mod + Hang"},    {SDLK_b, "Mod + OK"},       {SDLK_c, "Mod + Vol+"},
    {SDLK_d, "Mod + Vol-"},    {SDLK_e, "Mod + Camera"},   {SDLK_f, "Mod + Call"},
    {SDLK_g, "Mod + Up"},      {SDLK_h, "Mod + Down"},     {SDLK_i, "Mod + Left"},
    {SDLK_j, "Mod + Right"},   {SDLK_k, "Mod + Previous"}, {SDLK_l, "Mod + Pause"},
    {SDLK_m, "Mod + Forward"}, {SDLK_n, "Mod + Browser"},  {SDLK_o, "Previous"},
    {SDLK_p, "Pause"},         {SDLK_q, "Forward"},        {SDLK_r, "Browser"},
    {SDLK_UP, "Up"},           {SDLK_DOWN, "Down"},        {SDLK_RIGHT, "Right"},
    {SDLK_LEFT, "Left"},
};

// The size keyName may fill: the longest name has 14 characters, an int 11.
constexpr size_t kKeyNameSize = 16;

constexpr int kFirstLineY = 145;
constexpr int kLineGap = 10;
constexpr int kTintLayers = 5;

// Draws a line of text centred across the screen with its top at y, pushed
// down by its own height when `ownHeightBelow` is set.
void drawCenteredLine(const SettingsList& list, const char* text, int y, bool ownHeightBelow) {
    const ScopedSurface line(list.renderText(text));
    if (ownHeightBelow) y += DrawingLayer::Height(line.get());
    ScreenSurface.BlitCenteredX(y, line.get(), ScreenSurface.screen);
}

// Darkens the page with the keyboard's overlay and asks for a key.
void drawCapturePrompt(const SettingsList& list) {
    SDL_Surface* screen = ScreenSurface.screen;
    const ScopedSurface tint(LoadThemeImage("sk/bkg.png"));
    for (int layer = 0; layer < kTintLayers; ++layer)
        ScreenSurface.BlitTopLeft(tint.get(), screen);

    // Both lines have the font's height, so the second sits 10 pixels below.
    drawCenteredLine(list, "Waiting for a key press", kFirstLineY, false);
    drawCenteredLine(list, "(Touch the screen to cancel)", kFirstLineY + kLineGap, true);
    ScreenSurface.Flip(screen);
}

// The next event, once one comes before the page's light time has passed;
// false when none does (or SDL cannot deliver one). The event is taken as
// SDL's own wait takes it, once it is there.
bool nextEventInTime(SDL_Event& event) {
    return WaitForEvent(nullptr, pageLight.waitLimitMs()) && WaitForEvent(&event);
}

// Waits for the key to capture: its symbol, or 0 when a touch cancels or no
// one has touched the page for its light time. Losing the input focus or a
// quit request ends the program here. A captured key counts as an accepted
// touch; the cancelling press is taken, its release judged by the page.
int waitForKey() {
    SDL_Event event;
    for (;;) {
        if (!nextEventInTime(event)) return 0;
        switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.sym != 0) pageLight.restart();
            return event.key.keysym.sym;
        case SDL_MOUSEBUTTONDOWN:
            pageLight.press(event);
            pageLight.take();
            return 0;
        case SDL_ACTIVEEVENT: app.onFocusEvent(event.active); break;
        case SDL_QUIT: app.onQuitEvent(QuitWhen::AtOnce); break;
        default: break;
        }
    }
}
}  // namespace

void SettingItem::captureKey() {
    SDL_Surface* screen = ScreenSurface.screen;
    const ScopedSurface before(ScreenSurface.DuplicateSurface(screen));
    drawCapturePrompt(*owner);
    const int code = waitForKey();
    ScreenSurface.BlitTopLeft(before.get(), screen);
    if (code == 0) return;
    setValue(code);
    owner->draw(screen);
}

void keyName(int code, char* buffer) {
    for (const KeyNameEntry& entry : kKeyNames) {
        if (entry.code == code) {
            std::snprintf(buffer, kKeyNameSize, "%s", entry.name);
            return;
        }
    }
    std::snprintf(buffer, kKeyNameSize, "%d", code);
}
