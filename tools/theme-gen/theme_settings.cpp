// The settings page: its background, the two dividers and the close button.
#include "theme_geometry.h"
#include "theme_style.h"

using namespace style;

namespace {

constexpr int kDividerHeight = 3;     // "delim1": the page's two dividers
constexpr int kRowDividerHeight = 2;  // "delim0": between the list's rows
constexpr int kCloseWidth = 120, kCloseHeight = 34;

Canvas PageBackground() {
    Canvas c(theme::kScreenWidth, theme::kScreenHeight);
    Fill(c, RoundRect(-1, -1, theme::kScreenWidth + 1, theme::kScreenHeight + 1, 0),
         VerticalGradient(0, Rgb255(18, 24, 44, 0.90f), theme::kScreenHeight,
                          Rgb255(8, 10, 22, 0.94f)));
    // Title band above the top divider and button band below the bottom one.
    Fill(c, RoundRect(-1, -1, theme::kScreenWidth + 1, theme::kSettingsTopDividerY, 0),
         VerticalGradient(0, Rgb255(60, 74, 110, 0.55f), theme::kSettingsTopDividerY,
                          Rgb255(40, 50, 80, 0.40f)));
    Fill(c,
         RoundRect(-1, theme::kSettingsBottomDividerY, theme::kScreenWidth + 1,
                   theme::kScreenHeight + 1, 0),
         VerticalGradient(theme::kSettingsBottomDividerY, Rgb255(40, 50, 80, 0.30f),
                          theme::kScreenHeight, Rgb255(60, 74, 110, 0.45f)));
    return c;
}

Canvas PageDivider() {
    Canvas c(theme::kScreenWidth, kDividerHeight);
    DrawFadedLine(c, 0, 0, theme::kScreenWidth, 60, kAccent);
    DrawFadedLine(c, 1, 0, theme::kScreenWidth, 60, Rgb255(64, 168, 245, 0.40f));
    DrawFadedLine(c, 2, 0, theme::kScreenWidth, 60, Rgb255(0, 0, 0, 0.35f));
    return c;
}

Canvas RowDivider() {
    // Only the columns under the list's inner area are shown; fade within them.
    const int left = theme::kSettingsListX + theme::kSettingsListInset;
    const int right = theme::kSettingsListX + theme::kSettingsListWidth - theme::kSettingsListInset;
    Canvas c(theme::kScreenWidth, kRowDividerHeight);
    DrawFadedLine(c, 0, left, right, 36, Rgb255(255, 255, 255, 0.22f));
    DrawFadedLine(c, 1, left, right, 36, Rgb255(0, 0, 0, 0.30f));
    return c;
}

Canvas CloseButton(FontSet& fonts, bool pressed) {
    Canvas c = PillButton(kCloseWidth, kCloseHeight, pressed);
    DrawTextCentred(c, fonts.Bold(13), "Close", kCloseWidth / 2.0f, kCloseHeight / 2.0f, kWhite);
    return c;
}

}  // namespace

void AddSettingsImages(FontSet& fonts, std::vector<ThemeFile>* files) {
    AddImage(files, "settings/bg.png", PageBackground());
    AddImage(files, "settings/delim0.png", RowDivider());
    AddImage(files, "settings/delim1.png", PageDivider());
    AddImage(files, "settings/but.png", CloseButton(fonts, false));
    AddImage(files, "settings/butp.png", CloseButton(fonts, true));
}
