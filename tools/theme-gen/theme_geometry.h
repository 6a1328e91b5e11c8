// Where the program places and reads the theme: the screen, the keyboard's key
// table, and the fixed offsets of the widgets and the settings page. The theme
// generator draws its images to fit these; the theme checker verifies them.
#pragma once

#include "sk_keys.h"

namespace theme {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

// The keys' rectangles inside their images (the head's or a keyboard
// layout's), as the keyboard itself uses them.
using KeyRect = SK::KeyDef;
inline constexpr const KeyRect& kHideKey = SK::kHeadKey;
inline constexpr const auto& kNumberKeys = SK::kNumberKeys;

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
