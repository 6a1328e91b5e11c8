/*
 * Runs the bottom panel and the arrow on it, and reports when the arrow is pushed past its right
 * end. Press picks the arrow or the panel, Drag moves what was picked, and Release settles the
 * panel or marks the arrow as returning; ReturnStep then moves it back one step per call. The
 * arrow's position is relative to the panel, so it travels with it. Its limits are worked out anew
 * from the settings and image sizes at each use, which is why Create has to come first.
 */
#include "unlock_slider.h"

#include <algorithm>

#include "device.h"
#include "drawing_layer.h"
#include "theme_geometry.h"

UnlockSlider::~UnlockSlider() {
    ScreenSurface.FreeSurface(arrow);
}

void UnlockSlider::Reset() {
    // The copy takes over what the widget holds and frees it as it goes.
    const UnlockSlider held = *this;
    *this = UnlockSlider();
}

// The images are loaded before any position is set, since RestX and ArrowRow measure the arrow.
// The panel starts hidden, with only its strip above the screen's bottom edge.
void UnlockSlider::Create(SDL_Surface* wallpaperSurface) {
    background = LoadWidgetImage("wdg_unlock/bg.png", theme::kSliderWidth, theme::kSliderHeight);
    arrow = LoadWidgetImage("wdg_unlock/arrow.png", theme::kArrowWidth, theme::kArrowHeight);
    x = (kScreenWidth - Width()) / 2;
    y = kScreenHeight - MinVisible();
    arrowX = RestX();
    arrowY = ArrowRow();
    wallpaper = wallpaperSurface;
    Draw(ScreenSurface.screen, true);
}

bool UnlockSlider::ArrowHitTest(int px, int py) const {
    return PartHitTest(arrow, arrowX, arrowY, px, py);
}

void UnlockSlider::MoveBy(int dx, int dy) {
    MoveTo(x + dx, y + dy);
}

// Between fully shown and hidden (only its strip of MinVisible rows shows),
// then as the clock allows.
void UnlockSlider::MoveTo(int nx, int ny) {
    // Rows count downwards, so hidden is the larger limit: on a screen of 320 rows, a panel 60
    // high with a strip of 20 moves between 260 and 300.
    const int hiddenY = kScreenHeight - MinVisible();
    const int shownY = kScreenHeight - Height();
    PlaceAt(LimitToScreenX(nx, Width()), SliderRowBelowClock(LimitRow(ny, shownY, hiddenY)),
            [this] { Draw(ScreenSurface.screen, false); });
}

bool UnlockSlider::ArrowMoveBy(int dx) {
    return ArrowMoveTo(arrowX + dx);
}

// The largest arrowX: RightLimit bounds the arrow's right edge, arrowX is its left one.
int UnlockSlider::ArrowRightEnd() const {
    return RightLimit() - DrawingLayer::Width(arrow);
}

// Foretells ArrowMoveBy's result without moving or drawing; the comparison must stay the same as
// in ArrowMoveTo. The sum is widened so that a large dx cannot overflow.
bool UnlockSlider::ArrowWouldUnlock(int dx) const {
    return static_cast<long long>(arrowX) + dx > ArrowRightEnd();
}

bool UnlockSlider::ArrowAtRest() const {
    return arrowX == RestX();
}

// Keeps the arrow between RestX and the right end, and returns true only for a push beyond that
// end. With limits 10 and 180, 181 puts it at 180 and unlocks, 180 itself does not unlock, and 4
// becomes 10.
bool UnlockSlider::ArrowMoveTo(int ax) {
    const int aw = DrawingLayer::Width(arrow);
    const int rightEnd = ArrowRightEnd();
    // Pushed past the right end: this is the unlock.
    const bool unlocked = ax > rightEnd;
    if (unlocked) {
        ax = rightEnd;
    } else {
        ax = std::max(ax, RestX());
    }
    // An arrow already at the end needs no drawing, but pushing it further still unlocks.
    if (ax == arrowX) return unlocked;

    // The arrow's old area gets the wallpaper and the panel back; the new
    // arrow shows with the main loop's next flip.
    const int screenX = x + arrowX, screenY = y + arrowY;
    const int ah = DrawingLayer::Height(arrow);
    RepairWallpaper(wallpaper, screenX, screenY, aw, ah, ScreenSurface.screen);
    DrawPart(background, arrowX, arrowY, aw, ah, ScreenSurface.screen, screenX, screenY);
    // Changed only here: the repair above needs the old place, DrawArrow the new one.
    arrowX = ax;
    DrawArrow(ScreenSurface.screen);
    return unlocked;
}

// One step towards rest per call. From 25 pixels away at speed 10 the distance goes 15, 5, 0; the
// fourth call finds the arrow at rest and clears the flag.
bool UnlockSlider::ReturnStep() {
    if (ArrowAtRest()) {
        arrowReturning = false;
        return false;
    }
    // At a speed of 0 the arrow would never get back.
    const int speed = std::min(ReadAtLeast(keys::ArrowRetSpeed, 1), kCoordinateLimit);
    return ArrowMoveBy(-speed);
}

// Positive (downwards) hides the panel, negative shows it, and 0 leaves it where it is. Each
// condition holds while there is still way to go.
void UnlockSlider::ShowHide(int direction) {
    const int h = Height();
    if (direction > 0) {
        GlidePanel(*this, 1, [&] { return kScreenHeight - y > MinVisible(); });
    } else if (direction < 0) {
        GlidePanel(*this, -1, [&] { return kScreenHeight - y < h; });
    }
}

int UnlockSlider::MinVisible() const {
    return ReadStripRows(keys::UnlockMinVisible, Height());
}

namespace {
// How far the arrow can travel on a panel w wide, and the shortest track
// allowed there: the arrow's width, or all there is.
int TravelRoom(int w, int aw) {
    return std::max(w - aw, 0);
}
int ShortestTrack(int w, int aw) {
    // A panel 200 wide with an arrow of 50 has room for 150 and a shortest track of 50; a panel 80
    // wide has only 30 for both.
    return std::min(aw, TravelRoom(w, aw));
}
}  // namespace

int UnlockSlider::RestX() const {
    const int w = Width(), aw = DrawingLayer::Width(arrow);
    // The upper limit leaves the shortest track free to the right: at most 150 - 50 = 100 for a
    // panel of 200 and an arrow of 50.
    return ReadWithin(keys::ArrowX, 0, TravelRoom(w, aw) - ShortestTrack(w, aw));
}

int UnlockSlider::RightLimit() const {
    const int w = Width(), aw = DrawingLayer::Width(arrow);
    // The lower limit is the arrow's right edge after the shortest track. With the arrow resting
    // at 100 that is 100 + 50 + 50 = 200, just the panel's width.
    return ReadWithin(keys::ArrowXMax, RestX() + aw + ShortestTrack(w, aw), w);
}

int UnlockSlider::ArrowRow() const {
    return ReadWithin(keys::ArrowY, 0, Height() - DrawingLayer::Height(arrow));
}

void UnlockSlider::Draw(SDL_Surface* target, bool update) {
    DrawImage(background, x, y, target);
    DrawArrow(target);
    if (update) UpdateScreenRect(x, y, Width(), Height());
}

void UnlockSlider::DrawArrow(SDL_Surface* target) {
    DrawImage(arrow, x + arrowX, y + arrowY, target);
}

void UnlockSlider::Press(int px, int py) {
    // The arrow is tested first because it lies on the panel, whose own test would claim the
    // press. Catching it on its way back ends the return.
    if (ArrowHitTest(px, py)) {
        arrowReturning = false;
        arrowDragging = true;
        ezx.vibrate(kVibrationMs);
    } else if (HitTest(px, py)) {
        panelDragging = true;
    }
}

bool UnlockSlider::Drag(int dx, int dy) {
    if (panelDragging) MoveBy(dx, dy);
    // Only the arrow's drag can report the unlock, and it ignores dy.
    return arrowDragging && ArrowMoveBy(dx);
}

void UnlockSlider::Release(int lastDy) {
    if (panelDragging) {
        panelDragging = false;
        ShowHide(lastDy);
    }
    if (arrowDragging) {
        arrowReturning = true;
        arrowDragging = false;
    }
}
