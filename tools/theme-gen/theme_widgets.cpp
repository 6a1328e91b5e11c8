// The lock screen's widgets: the clock's card, the top (info) panel with its
// settings button, and the unlock slider with its arrow. These images keep a
// real alpha channel: the program loads them with alpha over the wallpaper.
#include <string>

#include "theme_geometry.h"
#include "theme_style.h"

using namespace style;

namespace {

using theme::kArrowHeight;
using theme::kArrowWidth;
using theme::kClockHeight;
using theme::kClockWidth;
using theme::kInfoHeight;
using theme::kInfoWidth;
constexpr int kInfoButtonWidth = 104, kInfoButtonHeight = 32;
constexpr int kUnlockWidth = theme::kSliderWidth, kUnlockHeight = theme::kSliderHeight;
// The track the arrow runs in, from its rest place to the unlock end.
constexpr float kTrackLeft = 18, kTrackTop = 15, kTrackRight = 222, kTrackBottom = 59;

Canvas ClockBackground() {
    Canvas c(kClockWidth, kClockHeight);
    Shape card = RoundRect(14, 1, 226, 73, 14);
    Fill(c, card,
         VerticalGradient(0, Rgb255(6, 10, 24, 0.30f), kClockHeight, Rgb255(6, 10, 24, 0.46f)));
    Fill(c, Outline(card, 1), Solid(Rgb255(255, 255, 255, 0.10f)));
    return c;
}

Canvas InfoBackground() {
    Canvas c(kInfoWidth, kInfoHeight);
    // The panel hangs from the top edge: only its lower corners are rounded.
    Shape panel = RoundRect(0, -20, kInfoWidth, kInfoHeight, 12);
    Fill(c, panel, VerticalGradient(0, kGlassTop, kInfoHeight, kGlassBottom));
    DrawFadedLine(c, 39, 16, kInfoWidth - 16, 40, Rgb255(255, 255, 255, 0.10f));
    DrawFadedLine(c, kInfoHeight - 3, 14, kInfoWidth - 14, 50, kAccent);
    DrawFadedLine(c, kInfoHeight - 2, 14, kInfoWidth - 14, 50, Rgb255(64, 168, 245, 0.45f));
    return c;
}

Canvas InfoButton(FontSet& fonts, bool pressed) {
    Canvas c = PillButton(kInfoButtonWidth, kInfoButtonHeight, pressed);
    const TrueTypeFont& gearFont = fonts.Regular(15);
    const TrueTypeFont& textFont = fonts.Bold(12);
    const std::string gear = "\xE2\x9A\x99";  // U+2699 GEAR
    const std::string label = "Settings";
    int gearWidth = TextWidth(gearFont, gear);
    int total = gearWidth + 5 + TextWidth(textFont, label);
    float left = (kInfoButtonWidth - total) / 2.0f;
    float cy = kInfoButtonHeight / 2.0f;
    DrawTextCentred(c, gearFont, gear, left + gearWidth / 2.0f, cy, kWhite);
    DrawTextCentred(c, textFont, label, left + gearWidth + 5 + TextWidth(textFont, label) / 2.0f,
                    cy, kWhite);
    return c;
}

Canvas UnlockBackground(FontSet& fonts) {
    Canvas c(kUnlockWidth, kUnlockHeight);
    // The panel stands on the bottom edge: only its upper corners are rounded.
    Shape panel = RoundRect(0, 0, kUnlockWidth, kUnlockHeight + 20, 14);
    Fill(c, panel, VerticalGradient(0, kGlassTop, kUnlockHeight, kGlassBottom));
    DrawFadedLine(c, 0, 12, kUnlockWidth - 12, 50, kAccent);
    DrawFadedLine(c, 1, 12, kUnlockWidth - 12, 50, Rgb255(64, 168, 245, 0.35f));
    // Grip: the part that shows while the panel is hidden invites a drag up.
    Fill(c, RoundRect(100, 6, 140, 10, 2), Solid(Rgb255(255, 255, 255, 0.50f)));
    Shape track = RoundRect(kTrackLeft, kTrackTop, kTrackRight, kTrackBottom, 22);
    Fill(c, track, Solid(Rgb255(0, 0, 0, 0.45f)));
    Fill(c, Outline(track, 1), Solid(Rgb255(255, 255, 255, 0.14f)));
    float textLeft = kTrackLeft + 2 + kArrowWidth;
    DrawTextCentred(c, fonts.Regular(13), "slide to unlock", (textLeft + kTrackRight) / 2, 37,
                    Rgb255(255, 255, 255, 0.60f));
    return c;
}

Canvas UnlockArrow() {
    Canvas c(kArrowWidth, kArrowHeight);
    DrawButtonFace(c, 0.5f, 0.5f, kArrowWidth - 0.5f, kArrowHeight - 0.5f, 18, kPressedTop,
                   kPressedBottom);
    float cy = kArrowHeight / 2.0f;
    Shape arrow = Union(Segment(12, cy, 31, cy, 3.5f), Union(Segment(23, cy - 8, 31.5f, cy, 3.5f),
                                                             Segment(23, cy + 8, 31.5f, cy, 3.5f)));
    Fill(c, Offset(arrow, 0, 1), Solid(Rgb255(0, 40, 90, 0.35f)));
    Fill(c, arrow, Solid(kWhite));
    return c;
}

}  // namespace

void AddWidgetImages(FontSet& fonts, std::vector<ThemeFile>* files) {
    AddImage(files, "wdg_clock/bg.png", ClockBackground());
    AddImage(files, "wdg_info/bg.png", InfoBackground());
    AddImage(files, "wdg_info/but.png", InfoButton(fonts, false));
    AddImage(files, "wdg_info/butp.png", InfoButton(fonts, true));
    AddImage(files, "wdg_unlock/bg.png", UnlockBackground(fonts));
    AddImage(files, "wdg_unlock/arrow.png", UnlockArrow());
}
