#include "info_panel.h"

#include <cstdio>
#include <cstring>

#include "clock_widget.h"
#include "device.h"
#include "drawing_layer.h"
#include "widget_rules.h"

InfoPanel::~InfoPanel() {
    ScreenSurface.FreeSurface(background);
    ScreenSurface.FreeSurface(button);
    ScreenSurface.FreeSurface(buttonPressedImage);
    ScreenSurface.FreeSurface(statusSurface);
    ScreenSurface.CloseFont(font);
}

void InfoPanel::Create(SDL_Surface* wallpaperSurface) {
    background = LoadThemeImage("wdg_info/bg.png");
    button = LoadThemeImage("wdg_info/but.png");
    buttonPressedImage = LoadThemeImage("wdg_info/butp.png");
    const int w = DrawingLayer::Width(background);
    x = (kScreenWidth - w) / 2;
    y = ReadWidgetValue(keys::InfoMinVisible) - DrawingLayer::Height(background);
    wallpaper = wallpaperSurface;
    font = LoadWidgetFont(keys::FontSmall);
    snprintf(statusText, sizeof statusText, " ");
    statusSurface = RenderLine(font, statusText);
    statusX = (w - DrawingLayer::Width(statusSurface)) / 2;
    statusY = ReadWidgetValue(keys::InfoStatusY);
    buttonX = (w - DrawingLayer::Width(button)) / 2;
    buttonY = ReadWidgetValue(keys::InfoButtonY);
    Draw(ScreenSurface.screen, true);
    UpdateStatus();
}

void InfoPanel::UpdateStatus() {
    char ip[16];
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
    statusSurface = RenderLine(font, statusText);
    statusX = (DrawingLayer::Width(background) - DrawingLayer::Width(statusSurface)) / 2;
    RedrawWithBackground(ScreenSurface.screen);
}

void InfoPanel::RedrawWithBackground(SDL_Surface* target) {
    RepairWallpaper(wallpaper, x, y, DrawingLayer::Width(background),
                    DrawingLayer::Height(background), target);
    Draw(target, true);
}

void InfoPanel::Draw(SDL_Surface* target, bool update) {
    DrawImage(background, x, y, target);
    DrawStatus(target);
    DrawButton(target, false);
    if (update) {
        UpdateScreenRect(x, y, DrawingLayer::Width(background), DrawingLayer::Height(background));
    }
}

void InfoPanel::DrawStatus(SDL_Surface* target) {
    DrawImage(statusSurface, x + statusX, y + statusY, target);
}

void InfoPanel::DrawButton(SDL_Surface* target, bool pressed) {
    DrawImage(pressed ? buttonPressedImage : button, x + buttonX, y + buttonY, target);
}

bool InfoPanel::HitTest(int px, int py) const {
    return PointOnRect(px, py, x, y, DrawingLayer::Width(background),
                       DrawingLayer::Height(background));
}

bool InfoPanel::ButtonHitTest(int px, int py) const {
    return PointOnRect(px, py, x + buttonX, y + buttonY, DrawingLayer::Width(button),
                       DrawingLayer::Height(button));
}

void InfoPanel::MoveBy(int dx, int dy) {
    MoveTo(x + dx, y + dy);
}

void InfoPanel::MoveTo(int nx, int ny) {
    const int w = DrawingLayer::Width(background);
    const int h = DrawingLayer::Height(background);
    nx = LimitToScreenX(nx, w);
    const int hiddenY = ReadWidgetValue(keys::InfoMinVisible) - h;
    if (ny > 0) {
        ny = 0;
    } else if (ny < hiddenY) {
        ny = hiddenY;
    }

    // Coming down against the clock: a panel from above stops there; one
    // that touches it while not fully shown pushes it down.
    const int clockTop = clockWidget.y;
    if (ny + h > clockTop) {
        if (y + h < clockTop) {
            ny = clockTop - h;
        } else if (y + h == clockTop && y < 0) {
            clockWidget.MoveBy(0, ny - y);
        }
    }
    if (nx == x && ny == y) return;

    RepairWallpaper(wallpaper, x, y, w, h, ScreenSurface.screen);
    const int oldX = x, oldY = y;
    x = nx;
    y = ny;
    Draw(ScreenSurface.screen, false);
    UpdateMoveArea(oldX, oldY, x, y, w, h);
}

void InfoPanel::ShowHide(int direction) {
    const int h = DrawingLayer::Height(background);
    if (direction > 0) {
        GlidePanel(*this, 1, [&] { return y < 0; });
    } else if (direction < 0) {
        GlidePanel(*this, -1, [&] { return y + h > ReadWidgetValue(keys::InfoMinVisible); });
    }
}

int InfoPanel::Height() const {
    return DrawingLayer::Height(background);
}
