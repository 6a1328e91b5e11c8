// The scrolling list of the settings page: the ten rows read from and written
// back to the configuration, drawing, tap and drag, and the kinetic flow.
#include "settings_list.h"

#include <algorithm>

#include "config_keys.h"
#include "drawing_layer.h"
#include "error_report.h"
#include "theme_geometry.h"
#include "widget_rules.h"

namespace {
// The rows in order, each with its configuration key: a YesNo row has a
// BoolKey, a Number or Key row an IntKey.
struct RowDefinition {
    const char* label;
    SettingKind kind;
    const BoolKey* flag;
    const IntKey* value;
};

const RowDefinition kRows[] = {
    {"Show top panel at startup", SettingKind::YesNo, &keys::InfoStartupVisible, nullptr},
    {"Show bottom panel at startup", SettingKind::YesNo, &keys::UnlockStartupVisible, nullptr},
    {"Enable brightness fade", SettingKind::YesNo, &keys::EnableFade, nullptr},
    {"Normal LCD Sleep time (sec)", SettingKind::Number, nullptr, &keys::LCDOffSeconds},
    {"Vorla LCD Sleep time (sec)", SettingKind::Number, nullptr, &keys::LightTime},
    {"Screen slide speed", SettingKind::Number, nullptr, &keys::SlideSpeed},
    {"Light Up Key", SettingKind::Key, nullptr, &keys::LightUpKey},
    {"Font Size: Small", SettingKind::Number, nullptr, &keys::FontSmall},
    {"Font Size: Normal", SettingKind::Number, nullptr, &keys::FontNormal},
    {"Font Size: Big", SettingKind::Number, nullptr, &keys::FontBig},
};
constexpr int kRowDefinitions = sizeof kRows / sizeof kRows[0];
constexpr int kSlots = sizeof(SettingsList::items) / sizeof(SettingsList::items[0]);

constexpr int kSpringStep = 5;

void buildRow(SettingItem& item, SettingsList* list, const RowDefinition& row) {
    switch (row.kind) {
    case SettingKind::YesNo: item.makeYesNo(list, row.label, Read(*row.flag)); break;
    case SettingKind::Number: item.makeNumber(list, row.label, Read(*row.value)); break;
    case SettingKind::Key: item.makeKey(list, row.label, Read(*row.value)); break;
    case SettingKind::EmptySlot: break;
    }
}

void saveRow(const SettingItem& item, const RowDefinition& row) {
    switch (item.kind) {
    case SettingKind::YesNo: Write(*row.flag, item.yesNo); break;
    case SettingKind::Number: Write(*row.value, item.number); break;
    case SettingKind::Key: Write(*row.value, item.keyCode); break;
    case SettingKind::EmptySlot: break;
    }
}
}  // namespace

SettingsList::~SettingsList() {
    save();
    ScreenSurface.FreeSurface(divider);
    ScreenSurface.CloseFont(font);
}

void SettingsList::save() const {
    ConfigSave batch;  // the ten values reach the file together
    for (int i = 0; i < kRowDefinitions; ++i) {
        if (items[i].kind == kRows[i].kind) saveRow(items[i], kRows[i]);
    }
}

void SettingsList::init(SDL_Surface* listBackdrop, int listX, int listY, int listWidth,
                        int listHeight) {
    backdrop = listBackdrop;
    x = listX;
    y = listY;
    width = listWidth;
    height = listHeight;
    font = LoadConfiguredFont(keys::FontSmall);
    divider = LoadThemeImage("settings/delim0.png");
    for (int i = 0; i < kRowDefinitions; ++i)
        buildRow(items[i], this, kRows[i]);
}

int SettingsList::rowCount() const {
    return std::clamp(itemCount, 0, kSlots);
}

SDL_Surface* SettingsList::renderText(const char* text) const {
    const TextColor color = ReadTextColor();
    return ScreenSurface.RenderText(font, text, color.r, color.g, color.b);
}

// A row lying wholly above the view, or starting at or below its bottom, is
// neither drawn nor tapped.
bool SettingsList::rowHidden(int top, int rowHeight) const {
    const bool above = top < scrollPos && top + rowHeight <= scrollPos;
    return above || top >= scrollPos + height;
}

SDL_Rect SettingsList::rowsArea() const {
    return DrawingLayer::MakeRect(x + theme::kSettingsListInset, y + theme::kSettingsListInset,
                                  std::max(width - 2 * theme::kSettingsListInset, 0),
                                  std::max(height - 2 * theme::kSettingsListInset, 0));
}

void SettingsList::draw(SDL_Surface* target) {
    const int innerWidth = width - 2 * theme::kSettingsListInset;
    const int innerHeight = height - 2 * theme::kSettingsListInset;
    SDL_Surface* work = nullptr;
    if (innerWidth > 0 && innerHeight > 0) {
        work = ScreenSurface.CreateSurface(innerWidth, innerHeight, 255);
        SDL_Rect area = rowsArea();
        ScreenSurface.Blit(0, 0, backdrop, work, &area);
    }
    const int dividerHeight = DrawingLayer::Height(divider);
    SDL_Rect dividerColumns =
        DrawingLayer::MakeRect(x + theme::kSettingsListInset, 0, innerWidth, dividerHeight);
    int top = 0;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const int h = items[i].rowHeight;
        if (!rowHidden(top, h)) items[i].draw(0, top - scrollPos, work);
        if (i == rows - 1) {
            top += h;
            break;
        }
        top += h + theme::kListRowGap;
        if (top >= scrollPos && top <= scrollPos + height - dividerHeight) {
            ScreenSurface.Blit(0, top - scrollPos - theme::kListDividerRise, divider, work,
                               &dividerColumns);
        }
    }
    contentHeight = top;
    ScreenSurface.Blit(x + theme::kSettingsListInset, y + theme::kSettingsListInset, work, target);
    ScreenSurface.FreeSurface(work);
}

void SettingsList::drawPage(SDL_Surface* target) {
    ScreenSurface.BlitTopLeft(backdrop, target);
    draw(target);
}

void SettingsList::recordDelta(int delta) {
    recentDeltas[0] = recentDeltas[1];
    recentDeltas[1] = recentDeltas[2];
    recentDeltas[2] = delta;
    recentTimes[0] = recentTimes[1];
    recentTimes[1] = recentTimes[2];
    recentTimes[2] = motionMs;
    ++deltaCount;
}

// A delta made longer than the glide window before the release counts as no
// motion: the glide's speed is the mean of the three with those at 0.
void SettingsList::dropDeltasBefore(Uint32 releaseMs) {
    for (int i = 0; i < 3; ++i) {
        // The difference modulo 2^32 read as signed: it holds across the
        // counter's wrap, and a delta timed after the release is recent.
        const auto age = static_cast<Sint32>(releaseMs - recentTimes[i]);
        if (age > kGlideWindowMs) recentDeltas[i] = 0;
    }
}

// Moves the content by delta (positive brings earlier rows into view) within
// the hard limits; a list shorter than its rectangle never scrolls.
void SettingsList::scrollBy(int delta, bool update) {
    if (delta == 0) return;
    if (delta > 0 && scrollPos == -kOverscroll) return;
    if (delta < 0 && scrollPos == upperHardLimit()) return;
    if (contentHeight < height) return;
    recordDelta(delta);
    scrollPos -= delta;
    if (scrollPos < -kOverscroll) {
        scrollPos = -kOverscroll;
    } else if (contentHeight != 0 && scrollPos > upperHardLimit()) {
        scrollPos = upperHardLimit();
    }
    draw(ScreenSurface.screen);
    if (update) {
        UpdateScreenRect(x + theme::kSettingsListInset, y + theme::kSettingsListInset,
                         width - 2 * theme::kSettingsListInset,
                         height - 2 * theme::kSettingsListInset);
    }
}

void SettingsList::stopFlow() {
    ErrorReport(0, "selfFlow() > Killed");
    recentDeltas[0] = recentDeltas[1] = recentDeltas[2] = 0;
    deltaCount = 0;
    flowSpeed = 0;
    flowing = false;
    atEdge = false;
}

// Out of the rest range, returns by at most 5 pixels; inside it, ends the flow.
void SettingsList::springBack() {
    if (scrollPos < 0) {
        atEdge = true;
        scrollBy(std::max(scrollPos, -kSpringStep), true);
    } else if (scrollPos > upperRestLimit()) {
        atEdge = true;
        scrollBy(std::min(scrollPos - upperRestLimit(), kSpringStep), true);
    } else {
        stopFlow();
    }
}

// One frame of the flow: glide at flowSpeed, slowing by a pixel per frame,
// stop dead at a hard limit, then spring back into the rest range.
void SettingsList::selfFlow(bool go) {
    if (!go || contentHeight <= height - 2 * theme::kSettingsListInset) {
        stopFlow();
        return;
    }
    if (!flowing) return;
    if (flowSpeed == 0 && !atEdge) {
        flowSpeed = (recentDeltas[0] + recentDeltas[1] + recentDeltas[2]) / 3;
        recentDeltas[0] = recentDeltas[1] = recentDeltas[2] = 0;
    }
    // Each step pushes the list's rows, all that it changes.
    if (flowSpeed > 0) {
        scrollBy(flowSpeed, true);
        --flowSpeed;
    } else if (flowSpeed < 0) {
        scrollBy(flowSpeed, true);
        ++flowSpeed;
    }
    const bool atHardLimit =
        scrollPos == -kOverscroll || (contentHeight != 0 && scrollPos == upperHardLimit());
    if (atHardLimit) {
        flowSpeed = 0;
        atEdge = true;
    }
    if (flowSpeed != 0) return;
    springBack();
}

bool SettingsList::contains(int px, int py) const {
    return PointOnRect(px, py, x, y, width, height);
}

// A press stops a moving list where it is. Such a press only stops it: its
// release activates no row, however still the finger stayed.
void SettingsList::touchDown() {
    tracking = true;
    dragging = false;
    pressStoppedGlide = flowing;
    fingerDx = 0;
    fingerDy = 0;
    selfFlow(false);
}

bool SettingsList::fingerLeftTapArea() const {
    const long long dx = fingerDx, dy = fingerDy;  // one motion can be 32767 pixels
    return dx * dx + dy * dy > kTapSlop * kTapSlop;
}

// While the finger stays within kTapSlop pixels of where it pressed, the press
// may still be a tap: its motions move nothing and only record their deltas.
// The motion that carries it farther makes it a drag, however few motions
// came before; the drag follows the finger from that motion on.
void SettingsList::touchMove(int xrel, int yrel, Uint32 ms) {
    motionMs = ms;
    if (tracking) {
        fingerDx += xrel;
        fingerDy += yrel;
        if (!fingerLeftTapArea()) {
            recordDelta(yrel);
            return;
        }
        tracking = false;
        dragging = true;
    }
    if (dragging) scrollBy(yrel, true);
}

// The row whose span on the screen holds y, or -1. Spans are found as draw
// lays the rows out; the gaps between rows belong to none.
int SettingsList::rowAt(int releaseY) const {
    const int innerTop = y + theme::kSettingsListInset;
    int top = 0;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const int h = items[i].rowHeight;
        if (!rowHidden(top, h)) {
            const int rowTop = innerTop + top - scrollPos;
            if (std::max(rowTop, innerTop) <= releaseY && releaseY <= rowTop + h) return i;
        }
        top += h + theme::kListRowGap;
    }
    return -1;
}

void SettingsList::dropTap() {
    if (!tracking) return;
    tracking = false;
    selfFlow(false);
}

void SettingsList::touchUp(int releaseY, Uint32 ms) {
    if (tracking) {
        tracking = false;
        selfFlow(false);
        const int row = pressStoppedGlide ? -1 : rowAt(releaseY);
        if (row >= 0) items[row].activate();
    }
    if (dragging) {
        dragging = false;
        dropDeltasBefore(ms);
        flowing = true;
    }
    pressStoppedGlide = false;
}
