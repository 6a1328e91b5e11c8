// Where the program places and reads the theme: the screen, the keyboard's key
// table, and the fixed offsets of the widgets and the settings page. The theme
// generator draws its images to fit these; the theme checker verifies them.
#pragma once

namespace theme {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

// A key's rectangle inside its image (the head's or a keyboard layout's).
struct KeyRect {
    const char* label;
    int x, y, w, h;
};

// The head's one key: hides the head.
constexpr KeyRect kHideKey{"HideHead", 217, 0, 23, 21};

// The number layout: "1".."4", "5".."8", then "9", "0", Backspace, Enter.
constexpr KeyRect kNumberKeys[] = {
    {"1", 5, 6, 50, 29},    {"2", 66, 6, 50, 29},   {"3", 126, 6, 50, 29},   {"4", 186, 6, 50, 29},
    {"5", 5, 38, 50, 29},   {"6", 66, 38, 50, 29},  {"7", 126, 38, 50, 29},  {"8", 186, 38, 50, 29},
    {"9", 5, 72, 50, 29},   {"0", 66, 72, 50, 29},  {"Backspace", 126, 72, 48, 28},
    {"Enter", 186, 72, 48, 28},
};

// The clock draws its date line this far below its top.
constexpr int kClockDateOffset = 47;

// Settings page: dividers at these rows, the close button's top, the list.
constexpr int kSettingsTopDividerY = 30;
constexpr int kSettingsBottomDividerY = 275;
constexpr int kSettingsButtonY = 278;
constexpr int kSettingsListX = 8;
constexpr int kSettingsListWidth = 224;
constexpr int kSettingsListInset = 5;
// The list's row divider sits in the gap between rows: its top is this many
// rows above the next row, and the gap is kListRowGap rows high.
constexpr int kListRowGap = 6;
constexpr int kListDividerRise = 4;

// Bitmap fonts: the marker colour of the top row and the glyph range.
constexpr int kMarkerR = 0, kMarkerG = 255, kMarkerB = 255;
constexpr char kFirstGlyph = '!';
constexpr char kLastGlyph = '~';
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

// The keyboard's transparent colour.
constexpr int kKeyR = 255, kKeyG = 0, kKeyB = 255;

}  // namespace theme
