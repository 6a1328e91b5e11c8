// The settings page: composed once, slid in over the lock screen, run in its
// own frame loop until the close button is released, then slid out again.
#include "settings_screen.h"

#include <algorithm>

#include "app.h"
#include "config_keys.h"
#include "device.h"
#include "drawing_layer.h"
#include "info_panel.h"
#include "page_light.h"
#include "stopwatch.h"
#include "theme_geometry.h"
#include "wait_event.h"

// Alive while the page is open: the screen, the wallpaper and the page; the
// keyboard's images only while a number is edited. The lock screen is not
// kept: nothing of it changes while the page is open, so it is drawn again
// from its widgets for the slide back.
SettingsScreen::SettingsScreen(SDL_Surface* wallpaper) {
    pageLight.open();  // the settings button's tap was the last touch
    restoreNormalDisplay();
    buttonImage = LoadThemeImage("settings/but.png");
    buttonPressedImage = LoadThemeImage("settings/butp.png");
    composePage(wallpaper);
    app.openSettings = &list;
    slideIn(wallpaper);
    run();
}

// Slides the lock screen back, hides the info panel unless it is to show at
// start-up (as configured before this visit), frees the page; the list then
// writes the settings as it is destroyed. Until then a quit signal saves
// them on its way out.
SettingsScreen::~SettingsScreen() {
    slideOut();
    if (!Read(keys::InfoStartupVisible)) infoPanel.ShowHide(-1);
    ScreenSurface.FreeSurface(page);
    ScreenSurface.FreeSurface(buttonImage);
    ScreenSurface.FreeSurface(buttonPressedImage);
    app.openSettings = nullptr;
    pageLight.close();
}

// While the page is open the phone's own LCD sleep time is in force.
void SettingsScreen::restoreNormalDisplay() {
    ezx.setBrightness(ezx.brightness);
    ezx.setScreen(true);
    ezx.setLcdSleepTime(ezx.normalLcdSleepTime);
}

void SettingsScreen::composePage(SDL_Surface* wallpaper) {
    page = ScreenSurface.CreateSurface(kScreenWidth, kScreenHeight, 255);
    const int listY = drawPage(wallpaper);
    const int listHeight =
        std::max(theme::kSettingsListBottom - listY, theme::kSettingsListMinHeight);
    list.init(page, theme::kSettingsListX, theme::kSettingsListBottom - listHeight,
              theme::kSettingsListWidth, listHeight);
    drawTitle();
}

// Everything of the page but its title and the list: wallpaper, background,
// dividers and the close button. Returns the row under which the list starts.
int SettingsScreen::drawPage(SDL_Surface* wallpaper) {
    SDL_Rect whole = DrawingLayer::MakeRect(0, 0, kScreenWidth, kScreenHeight);
    ScreenSurface.BlitTopLeft(wallpaper, page, &whole);

    const ScopedSurface background(LoadThemeImage("settings/bg.png"));
    ScreenSurface.BlitTopLeft(background.get(), page);

    const ScopedSurface delimiter(LoadThemeImage("settings/delim1.png"));
    ScreenSurface.Blit(0, theme::kSettingsBottomDividerY, delimiter.get(), page);
    ScreenSurface.Blit(0, theme::kSettingsTopDividerY, delimiter.get(), page);
    // The button lies below the list's rows: drawn into the page, it is the
    // same wherever the page is shown.
    ScreenSurface.Blit(buttonX(), theme::kSettingsButtonY, buttonImage, page);
    return DrawingLayer::Height(delimiter.get()) + theme::kSettingsListTopOffset;
}

void SettingsScreen::drawTitle() {
    const ScopedSurface title(list.renderText("SETTINGS"));
    ScreenSurface.BlitCenteredX(theme::kSettingsTitleY, title.get(), page);
}

// The first frame is the page with the list drawn into it, slid in over the
// lock screen; the page under the list's rows is then drawn
// again from its sources, rather than kept twice.
void SettingsScreen::slideIn(SDL_Surface* wallpaper) {
    if (!page) return;
    list.draw(page);
    ScreenSurface.SlideScreen(SlideFromRight, page, ScreenSurface.screen);
    SDL_Rect rows = list.rowsArea();
    SDL_SetClipRect(page, &rows);
    drawPage(wallpaper);
    drawTitle();
    SDL_SetClipRect(page, nullptr);
}

// The lock screen, drawn again, slides in over what the page shows now. The
// page's own surface, no longer needed, holds that as the slide's old
// picture. Without memory for the lock screen it is shown at once.
void SettingsScreen::slideOut() {
    SDL_Surface* screen = ScreenSurface.screen;
    const ScopedSurface lockScreen(ScreenSurface.CreateSurface(kScreenWidth, kScreenHeight, 255));
    if (!lockScreen) {
        app.drawLockScreen(screen);
        ScreenSurface.Flip(screen);
        return;
    }
    app.drawLockScreen(lockScreen.get());
    if (page) ScreenSurface.BlitTopLeft(screen, page);
    ScreenSurface.SlideScreen(SlideFromLeft, lockScreen.get(), screen, page);
}

int SettingsScreen::buttonX() const {
    return (kScreenWidth - DrawingLayer::Width(buttonImage)) / 2;
}

bool SettingsScreen::buttonHit(int px, int py) const {
    const int w = DrawingLayer::Width(buttonImage);
    const int h = DrawingLayer::Height(buttonImage);
    if (w == 0 || h == 0) {
        return PointOnRect(px, py, 0, theme::kSettingsButtonY, kScreenWidth,
                           kScreenHeight - theme::kSettingsButtonY);
    }
    return PointOnRect(px, py, buttonX(), theme::kSettingsButtonY, w, h);
}

void SettingsScreen::drawButton(SDL_Surface* image) {
    ScreenSurface.Blit(buttonX(), theme::kSettingsButtonY, image, ScreenSurface.screen);
}

// A frame shows what the pass drew. While the list does not glide nothing
// changes until the next event: the page sleeps until it comes, or until the
// light time has passed without a touch it accepted, when it closes.
void SettingsScreen::run() {
    Stopwatch frame;
    running = true;
    do {
        app.leaveOnQuitSignal();
        frame.start();
        dispatchEvents();
        if (running && pageLight.ranOut()) closeLeftAlone();
        if (list.flowing) {
            // The frame's steps (a glide's, then a spring-back's) reach the
            // display in one update.
            ScreenSurface.HoldPushes();
            list.selfFlow(true);
            ScreenSurface.PushHeld();
        }
        ScreenSurface.ShowScreenChanges();
        if (running && !list.flowing) WaitForEvent(nullptr, pageLight.waitLimitMs());
        CapFrameRate(frame);
    } while (running);
}

// Closes as the close button does, without its press's pulse: nothing was
// pressed. The lock screen then goes dark at once.
void SettingsScreen::closeLeftAlone() {
    running = false;
    app.pageLeftAlone = true;
}

void SettingsScreen::dispatchEvents() {
    while (PollEvent(&event)) {
        switch (event.type) {
        case SDL_ACTIVEEVENT: app.onFocusEvent(event.active); break;
        case SDL_MOUSEMOTION: onMotion(event.motion, ReportTimeOrNow(event)); break;
        case SDL_MOUSEBUTTONDOWN:
            pageLight.press(event);
            onTouchDown(event.button.x, event.button.y);
            pageLight.pressHandled();
            break;
        case SDL_MOUSEBUTTONUP:
            if (!pageLight.release(event)) dropTap();
            onTouchUp(event.button.x, event.button.y, ReportTimeOrNow(event));
            break;
        case SDL_QUIT:
            running = false;  // the page closes, then the main loop quits
            app.onQuitEvent(QuitWhen::AfterPass);
            break;
        default: break;
        }
    }
}

void SettingsScreen::onMotion(const SDL_MouseMotionEvent& motion, Uint32 ms) {
    list.touchMove(motion.xrel, motion.yrel, ms);
}

// Where the close button and the list overlap (the list's last two rows of
// pixels), the list takes the press.
void SettingsScreen::onTouchDown(int x, int y) {
    if (list.contains(x, y)) {
        pageLight.take();
        list.touchDown();
    } else if (buttonHit(x, y)) {
        pageLight.take();
        buttonPressed = true;
        drawButton(buttonPressedImage);
    }
}

// A touch too short for a finger's tap (a contact bouncing on the glass in
// a pocket) neither closes the page nor taps a row; a drag it began goes on
// as a drag.
void SettingsScreen::dropTap() {
    if (buttonPressed) {
        buttonPressed = false;
        drawButton(buttonImage);
    }
    list.dropTap();
}

// A press of the close button closes the page wherever the finger is lifted.
void SettingsScreen::onTouchUp(int, int y, Uint32 ms) {
    if (buttonPressed) {
        buttonPressed = false;
        ezx.vibrate(kVibrationMs);
        drawButton(buttonImage);
        ScreenSurface.Flip(ScreenSurface.screen);
        running = false;
    }
    list.touchUp(y, ms);
}
