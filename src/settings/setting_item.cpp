// One row of the settings list: label line, value line and what a tap does.
#include "setting_item.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "config_keys.h"
#include "device.h"
#include "drawing_layer.h"
#include "memory_return.h"
#include "settings_list.h"
#include "sk.h"

namespace {
// The label is shortened on a working copy of this size.
constexpr size_t kShortLabelSize = 40;
// Room for the decimal text of any int.
constexpr size_t kNumberTextSize = 16;
// The soft keyboard edits texts of up to 55 characters.
constexpr size_t kEditBufferSize = 56;
}  // namespace

SettingItem::~SettingItem() {
    ScreenSurface.FreeSurface(labelSurface);
    ScreenSurface.FreeSurface(valueSurface);
}

void SettingItem::makeYesNo(SettingsList* list, const char* text, bool value) {
    kind = SettingKind::YesNo;
    setLabel(list, text);
    setYesNo(value);
    rowHeight = DrawingLayer::Height(labelSurface) + DrawingLayer::Height(valueSurface);
}

void SettingItem::makeNumber(SettingsList* list, const char* text, int value) {
    kind = SettingKind::Number;
    setLabel(list, text);
    setValue(value);
    rowHeight = DrawingLayer::Height(labelSurface) + DrawingLayer::Height(valueSurface);
}

void SettingItem::makeKey(SettingsList* list, const char* text, int value) {
    kind = SettingKind::Key;
    setLabel(list, text);
    setValue(value);
    rowHeight = DrawingLayer::Height(labelSurface) + DrawingLayer::Height(valueSurface);
}

// Renders the label, and while it is too wide, cuts one more character off
// its end and shows "..." in its place. Stops when too little text is left to
// cut (a font so large that even the dots do not fit).
void SettingItem::setLabel(SettingsList* list, const char* text) {
    ++list->itemCount;
    owner = list;
    maxLabelWidth = list->width - 10;
    std::snprintf(label, sizeof label, "%s", text ? text : "");

    char shown[kShortLabelSize];
    // Labels longer than the working copy are cut to fit it.
    std::snprintf(shown, sizeof shown, "%.*s", static_cast<int>(sizeof shown - 1), label);
    ScreenSurface.FreeSurface(labelSurface);
    labelSurface = owner->renderText(shown);
    while (DrawingLayer::Width(labelSurface) > maxLabelWidth && std::strlen(shown) >= 4) {
        ScreenSurface.FreeSurface(labelSurface);
        shown[std::strlen(shown) - 4] = '\0';
        std::strcat(shown, "...");
        labelSurface = owner->renderText(shown);
    }
}

void SettingItem::setYesNo(bool value) {
    yesNo = value;
    ScreenSurface.FreeSurface(valueSurface);
    valueSurface = owner ? owner->renderText(value ? "YES" : "NO") : nullptr;
}

void SettingItem::setValue(int value) {
    char text[kNumberTextSize];
    if (kind == SettingKind::Number) {
        number = value;
        std::snprintf(text, sizeof text, "%d", value);
    } else if (kind == SettingKind::Key) {
        // The row keeps the value as stored, so that saving it writes back
        // what was there; it shows the key that wakes the screen.
        if (value != 0) keyCode = value;
        keyName(LightUpKeyInEffect(value), text);
    } else {
        return;
    }
    ScreenSurface.FreeSurface(valueSurface);
    valueSurface = owner ? owner->renderText(text) : nullptr;
}

void SettingItem::activate() {
    ezx.vibrate(kVibrationMs);
    SDL_Surface* screen = ScreenSurface.screen;
    if (kind == SettingKind::YesNo) {
        setYesNo(!yesNo);
        owner->draw(screen);
    } else if (kind == SettingKind::Number) {
        char buffer[kEditBufferSize];
        std::snprintf(buffer, sizeof buffer, "%d", number);
        // The keyboard's images are loaded only for the edit; the buffers
        // their decoding and conversion left free go back before it starts.
        SK::Init();
        GiveBackFreeMemory();
        SK::layoutLetter = 'N';
        SK::SetTitle(label);
        // A number left half typed (no one touched the keyboard for the
        // light time) is dropped: the row keeps its value.
        const bool typed = SK::EditText(buffer);
        SK::Release();
        GiveBackFreeMemory();
        buffer[sizeof buffer - 1] = '\0';
        if (typed) setValue(parseNumber(buffer));
        // The keyboard's last frame goes: the page under it holds what the
        // screen showed before the edit but the rows, which are drawn again.
        owner->drawPage(screen);
    } else if (kind == SettingKind::Key) {
        captureKey();
    }
}

void SettingItem::draw(int x, int y, SDL_Surface* target) {
    ScreenSurface.Blit(x, y, labelSurface, target);
    ScreenSurface.Blit(x, y + DrawingLayer::Height(labelSurface), valueSurface, target);
}

// The int that the text's digits spell, other characters skipped. A number
// beyond the int range gives INT_MAX.
int SettingItem::parseNumber(const char* text) {
    if (!text) return 0;
    long long sum = 0;
    long long place = 1;
    for (size_t i = std::strlen(text); i-- > 0;) {
        if (!isDigit(text[i])) continue;
        const int digit = text[i] - '0';
        if (digit != 0) sum = place > INT_MAX ? INT_MAX : sum + digit * place;
        if (sum > INT_MAX) sum = INT_MAX;
        if (place <= INT_MAX) place *= 10;
    }
    return static_cast<int>(sum);
}

bool SettingItem::isDigit(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
}
