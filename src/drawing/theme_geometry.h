// Where the program places and reads the theme: the screen, the keyboard's key
// table, the fixed offsets of the widgets and the settings page, and the
// marker colours of the images. The program lays itself out with these; the
// theme generator draws its images to fit them, the theme checker verifies a
// theme against them, and the tests and the monkey aim at them (the Python
// tests read this file). One constant per line, so that it stays easy to read
// from outside.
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

// The default theme's widget images. A widget whose image is missing or
// cannot be loaded draws a plain stand-in of this size in its place, so that
// it keeps its place and can still be dragged (the unlock path always
// exists) and what it shows over its background (the time, the status line,
// the settings button) still shows.
constexpr int kClockWidth = 240;
constexpr int kClockHeight = 74;
constexpr int kInfoWidth = 240;
constexpr int kInfoHeight = 64;
constexpr int kSliderWidth = 240;
constexpr int kSliderHeight = 74;
constexpr int kArrowWidth = 44;
constexpr int kArrowHeight = 40;
// The stand-in's look: a dark grey fill inside a light grey border one
// pixel wide.
constexpr int kStandInFillR = 48;
constexpr int kStandInFillG = 48;
constexpr int kStandInFillB = 48;
constexpr int kStandInBorderR = 200;
constexpr int kStandInBorderG = 200;
constexpr int kStandInBorderB = 200;

// The clock draws its date line this far below its top; the time line stays
// above it (raised to stand on it, and cut there, when it is large), the
// date line above the clock's bottom.
constexpr int kClockDateOffset = 47;

// Settings page: the title's top, the dividers at these rows, the close
// button's top.
constexpr int kSettingsTitleY = 8;
constexpr int kSettingsTopDividerY = 30;
constexpr int kSettingsBottomDividerY = 275;
constexpr int kSettingsButtonY = 278;
// The list: its top lies this far below the divider image's height, it keeps
// at least the minimum height and always ends at the bottom row.
constexpr int kSettingsListX = 8;
constexpr int kSettingsListWidth = 224;
constexpr int kSettingsListTopOffset = 25;
constexpr int kSettingsListMinHeight = 10;
constexpr int kSettingsListBottom = 279;
// The rows are drawn this far inside the list's rectangle.
constexpr int kSettingsListInset = 5;
// The list's row divider sits in the gap between rows: its top is this many
// rows above the next row, and the gap is kListRowGap rows high.
constexpr int kListRowGap = 6;
constexpr int kListDividerRise = 4;

// Bitmap fonts: the marker colour of the top row and the glyph range.
constexpr int kMarkerR = 0;
constexpr int kMarkerG = 255;
constexpr int kMarkerB = 255;
constexpr char kFirstGlyph = '!';
constexpr char kLastGlyph = '~';
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

// The keyboard's transparent colour.
constexpr int kKeyR = 255;
constexpr int kKeyG = 0;
constexpr int kKeyB = 255;

}  // namespace theme
