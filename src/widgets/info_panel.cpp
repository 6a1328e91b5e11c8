#include "info_panel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "device.h"
#include "drawing_layer.h"
#include "theme_geometry.h"

InfoPanel::~InfoPanel() {
    ScreenSurface.FreeSurface(button);
    ScreenSurface.FreeSurface(buttonPressedImage);
    ScreenSurface.FreeSurface(statusSurface);
    ScreenSurface.CloseFont(font);
}

void InfoPanel::Reset() {
    // The copy takes over what the widget holds and frees it as it goes.
    const InfoPanel held = *this;
    *this = InfoPanel();
}

void InfoPanel::Create(SDL_Surface* wallpaperSurface) {
    background = LoadWidgetImage("wdg_info/bg.png", theme::kInfoWidth, theme::kInfoHeight);
    button = LoadThemeImage("wdg_info/but.png");
    buttonPressedImage = LoadThemeImage("wdg_info/butp.png");
    const int w = Width();
    x = (kScreenWidth - w) / 2;
    y = MinVisible() - Height();
    wallpaper = wallpaperSurface;
    font = LoadConfiguredFont(keys::FontSmall);
    snprintf(statusText, sizeof statusText, " ");
    statusSurface = RenderLine(font, statusText);
    statusX = (w - DrawingLayer::Width(statusSurface)) / 2;
    statusY = ReadWidgetValue(keys::InfoStatusY);
    buttonX = (w - DrawingLayer::Width(button)) / 2;
    buttonY = ReadWidgetValue(keys::InfoButtonY);
    Draw(ScreenSurface.screen, true);
    UpdateStatus();
}

namespace {
// The line as it fits maxWidth: a line wider than that (a long USB mode
// name) is cut at the right and ends in "...".
std::string FitToWidth(TextFont* font, const char* text, int maxWidth) {
    std::string line = text;
    if (!font || ScreenSurface.TextWidth(font, line.c_str()) <= maxWidth) return line;
    while (!line.empty() && ScreenSurface.TextWidth(font, (line + "...").c_str()) > maxWidth)
        line.pop_back();
    return line + "...";
}
}  // namespace

void InfoPanel::UpdateStatus() {
    // The status line shows the USB mode or the charging state; the address
    // and the cable are not shown.
    char ip[16];
    int cable = 0;
    int charging = 0;
    ezx.usb_status(modeName, ip, cable, charging);

    // A USB connection hides the charging state.
    char line[sizeof statusText];
    if (strcmp(modeName, "None") != 0) {
        snprintf(line, sizeof line, "USB Connection: %s", modeName);
    } else {
        snprintf(line, sizeof line, "%s", charging ? "CHARGING" : "Phone Locked");
    }
    if (strcmp(line, statusText) == 0) return;

    memcpy(statusText, line, sizeof statusText);
    ScreenSurface.FreeSurface(statusSurface);
    statusSurface = RenderLine(font, FitToWidth(font, statusText, Width()).c_str());
    statusX = (Width() - DrawingLayer::Width(statusSurface)) / 2;
    RedrawWithBackground(ScreenSurface.screen);
}

void InfoPanel::RedrawWithBackground(SDL_Surface* target) {
    RepairWallpaper(wallpaper, x, y, Width(), Height(), target);
    Draw(target, true);
}

void InfoPanel::Draw(SDL_Surface* target, bool update) {
    DrawImage(background, x, y, target);
    DrawStatus(target);
    DrawButton(target, false);
    if (update) UpdateScreenRect(x, y, Width(), Height());
}

void InfoPanel::DrawStatus(SDL_Surface* target) {
    DrawInside(statusSurface, x + statusX, y + statusY, 0, Height(), target);
}

void InfoPanel::DrawButton(SDL_Surface* target, bool pressed) {
    DrawImage(pressed ? buttonPressedImage : button, x + buttonX, y + buttonY, target);
}

bool InfoPanel::ButtonHitTest(int px, int py) const {
    return PartHitTest(button, buttonX, buttonY, px, py);
}

void InfoPanel::MoveBy(int dx, int dy) {
    MoveTo(x + dx, y + dy);
}

// Between hidden (only its strip of MinVisible rows shows) and fully shown,
// then as the clock allows.
void InfoPanel::MoveTo(int nx, int ny) {
    const int hiddenY = MinVisible() - Height();
    PlaceAt(LimitToScreenX(nx, Width()), InfoPanelRowAboveClock(LimitRow(ny, hiddenY, 0)),
            [this] { Draw(ScreenSurface.screen, false); });
}

void InfoPanel::ShowHide(int direction) {
    const int h = Height();
    if (direction > 0) {
        GlidePanel(*this, 1, [&] { return y < 0; });
    } else if (direction < 0) {
        GlidePanel(*this, -1, [&] { return y + h > MinVisible(); });
    }
}

int InfoPanel::MinVisible() const {
    return ReadStripRows(keys::InfoMinVisible, Height());
}

void InfoPanel::Press(int px, int py) {
    if (ButtonHitTest(px, py)) {
        buttonPressed = true;
        DrawButton(ScreenSurface.screen, true);
        ScreenSurface.Flip(ScreenSurface.screen);
    } else if (HitTest(px, py)) {
        dragging = true;
    }
}

void InfoPanel::Drag(int dx, int dy) {
    if (dragging) MoveBy(dx, dy);
}

void InfoPanel::Release(int lastDy) {
    if (!dragging) return;
    dragging = false;
    ShowHide(lastDy);
}

bool InfoPanel::ReleaseButton() {
    if (!buttonPressed) return false;
    buttonPressed = false;
    DrawButton(ScreenSurface.screen, false);
    ScreenSurface.Flip(ScreenSurface.screen);
    ezx.vibrate(kVibrationMs);
    return true;
}

void InfoPanel::LiftButton() {
    if (!buttonPressed) return;
    buttonPressed = false;
    // The whole panel, drawn again over the wallpaper: the normal button
    // drawn over the pressed one would leave the pressed one's soft edges.
    RedrawWithBackground(ScreenSurface.screen);
}
