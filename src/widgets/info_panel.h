// The top panel: the status line and the settings button.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "widget_rules.h"

class InfoPanel : public WidgetBox {
public:
    InfoPanel() = default;
    ~InfoPanel();
    // Back to the state before Create: what the widget holds is freed and
    // every field has its first value again.
    void Reset();

    SDL_Surface* button = nullptr;
    SDL_Surface* buttonPressedImage = nullptr;
    SDL_Surface* statusSurface = nullptr;
    char modeName[20] = {};
    char statusText[40] = {};
    int statusX = 0;
    int statusY = 0;
    TextFont* font = nullptr;
    int buttonX = 0;
    int buttonY = 0;
    bool dragging = false;
    bool buttonPressed = false;

    void Create(SDL_Surface* wallpaper);
    void UpdateStatus();
    void RedrawWithBackground(SDL_Surface* target);
    void Draw(SDL_Surface* target, bool update);
    void DrawStatus(SDL_Surface* target);
    void DrawButton(SDL_Surface* target, bool pressed);
    bool ButtonHitTest(int px, int py) const;
    void MoveBy(int dx, int dy);
    void MoveTo(int nx, int ny);
    void ShowHide(int direction);
    // WDG_INFO / MinVisible as it takes effect (ReadStripRows).
    int MinVisible() const;

    // Touch handling: a press on the settings button shows it pressed at
    // once, a press elsewhere on the panel starts a drag; every motion moves
    // the panel while the drag lasts; the release of a drag settles the panel
    // by the last motion's vertical direction (lastDy).
    void Press(int px, int py);
    void Drag(int dx, int dy);
    void Release(int lastDy);
    // The release of a pressed settings button: shows the button released,
    // with the press pulse. True when the settings page is to open.
    bool ReleaseButton();
    // A pressed settings button let go without a release (the touch broke
    // off): the panel shown with the button released, with no pulse.
    void LiftButton();

private:
    // Only Reset copies a widget (see WidgetBox).
    InfoPanel(const InfoPanel&) = default;
    InfoPanel& operator=(const InfoPanel&) = default;
};

extern InfoPanel infoPanel;
