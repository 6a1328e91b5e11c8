// A theme image or a font that cannot be loaded, and extreme configuration
// values: the widgets keep working, a missing clock, info panel, slider or
// arrow image gives way to a drawn stand-in of the default theme's size,
// another missing image draws nothing, and no glide or move runs away.
#include <climits>
#include <fstream>
#include <string>

#include "test_widgets_support.h"
#include "widget_rules.h"

namespace {

using namespace widgets_test;

// Each test here builds the three widgets from a faulty theme or configuration and drives them
// through UseEverything, which asserts nothing itself: it has to get through every call without a
// crash or a hang. The widgets and ScreenSurface are globals, so a table row must reset the
// widgets before the next row creates them again.
class RobustnessTest : public WidgetTest {
protected:
    // Every operation of the three widgets once, as a session of use would.
    static void UseEverything() {
        clockWidget.Refresh();
        infoPanel.UpdateStatus();
        // From y 120 the first step asks for y -180, above the screen, and the second goes 400
        // rows down, more than the screen's whole height of 320.
        clockWidget.MoveBy(7, -300);
        clockWidget.MoveBy(-3, 400);
        // The info panel comes in from the top with 1 and the slider from the bottom with -1, so
        // the negated direction shows both together and then hides both. 0 is tried as a direction
        // that is neither.
        for (int direction : {1, -1, 0}) {
            infoPanel.ShowHide(direction);
            unlockSlider.ShowHide(-direction);
        }
        infoPanel.MoveBy(5, 15);
        unlockSlider.MoveBy(-5, -15);
        infoPanel.DrawButton(ScreenSurface.screen, true);
        infoPanel.DrawButton(ScreenSurface.screen, false);
        (void)unlockSlider.ArrowMoveTo(60);
        // Setting the flag by hand starts the arrow's return without a release event. The limit of
        // 100 steps ends the loop even if a return speed keeps the arrow from arriving.
        unlockSlider.arrowReturning = true;
        for (int i = 0; i < 100 && unlockSlider.arrowReturning; ++i)
            (void)unlockSlider.ReturnStep();
        clockWidget.Compose(ScreenSurface.screen, true);
        unlockSlider.Draw(ScreenSurface.screen, true);
        infoPanel.Draw(ScreenSurface.screen, true);
    }
};

constexpr Color kStandInFill{theme::kStandInFillR, theme::kStandInFillG, theme::kStandInFillB};
constexpr Color kStandInBorder{theme::kStandInBorderR, theme::kStandInBorderG,
                               theme::kStandInBorderB};

TEST_F(RobustnessTest, MissingThemeImageGivesAStandInOrNothing) {
    // A plain function pointer is enough for the check: the lambdas capture nothing, because the
    // widgets are globals and ShowsColor is static.
    struct Case {
        const char* missing;
        void (*check)();
    };
    const Case cases[] = {
        {"wdg_clock/bg.png",
         [] {
             EXPECT_EQ(clockWidget.Width(), theme::kClockWidth);
             EXPECT_EQ(clockWidget.Height(), theme::kClockHeight);
             clockWidget.MoveTo(0, 150);
             EXPECT_EQ(clockWidget.y, 150);
             EXPECT_TRUE(ShowsColor(0, 150, kStandInBorder));
             EXPECT_TRUE(ShowsColor(2, 150 + theme::kClockHeight - 2, kStandInFill));
             EXPECT_TRUE(ShowsColor(2, 150 + theme::kClockHeight, kWallpaperColor));
         }},
        {"wdg_info/bg.png",
         [] {
             EXPECT_EQ(infoPanel.Width(), theme::kInfoWidth);
             EXPECT_EQ(infoPanel.Height(), theme::kInfoHeight);
             infoPanel.ShowHide(1);
             EXPECT_EQ(infoPanel.y, 0);
             EXPECT_TRUE(ShowsColor(0, 0, kStandInBorder));
             EXPECT_TRUE(ShowsColor(2, theme::kInfoHeight - 2, kStandInFill));
             EXPECT_TRUE(ShowsColor(2, theme::kInfoHeight, kWallpaperColor));
             EXPECT_TRUE(ShowsColor(95, 5, kButtonColor));
             EXPECT_TRUE(infoPanel.ButtonHitTest(95, 5));
             // The status line's text shows over the stand-in's fill.
             EXPECT_STREQ(infoPanel.statusText, "Phone Locked");
             int textPixels = 0;
             // The scan leaves out the outermost column on both sides and the last row, since
             // border pixels differ from the fill and would be counted as text.
             for (int y = infoPanel.statusY; y < theme::kInfoHeight - 1; ++y)
                 for (int x = 1; x < theme::kInfoWidth - 1; ++x)
                     textPixels += ShowsColor(x, y, kStandInFill) ? 0 : 1;
             EXPECT_GT(textPixels, 0);
         }},
        {"wdg_info/but.png",
         [] {
             infoPanel.ShowHide(1);
             EXPECT_EQ(infoPanel.y, 0);
             // The panel's own colour shows at a point inside the button's place, so nothing was
             // drawn there.
             EXPECT_TRUE(ShowsColor(120, 10, kInfoColor));
         }},
        {"wdg_info/butp.png",
         [] {
             infoPanel.ShowHide(1);
             infoPanel.DrawButton(ScreenSurface.screen, true);
             // Drawing the pressed state without its image leaves the normal button on the screen.
             EXPECT_TRUE(ShowsColor(95, 5, kButtonColor));
         }},
        {"wdg_unlock/bg.png",
         [] {
             EXPECT_EQ(unlockSlider.Width(), theme::kSliderWidth);
             EXPECT_EQ(unlockSlider.Height(), theme::kSliderHeight);
             unlockSlider.ShowHide(-1);
             EXPECT_EQ(unlockSlider.y, kScreenHeight - theme::kSliderHeight);
             EXPECT_TRUE(ShowsColor(0, unlockSlider.y, kStandInBorder));
             EXPECT_TRUE(ShowsColor(5, unlockSlider.y + 5, kStandInFill));
             EXPECT_TRUE(ShowsColor(25, unlockSlider.y + 20, kArrowColor));
             // The arrow's right edge stops at 220. The fixture's arrow is 40 wide, so 180 is its
             // last position on the way, and 181 is past the end and gives true.
             EXPECT_FALSE(unlockSlider.ArrowMoveTo(180));
             EXPECT_TRUE(unlockSlider.ArrowMoveTo(181));
         }},
        {"wdg_unlock/arrow.png",
         [] {
             unlockSlider.ShowHide(-1);
             EXPECT_TRUE(ShowsColor(5, 290, kSliderColor));
             const int arrowTop = unlockSlider.y + unlockSlider.arrowY;
             EXPECT_TRUE(ShowsColor(20, arrowTop, kStandInBorder));
             EXPECT_TRUE(ShowsColor(22, arrowTop + 2, kStandInFill));
             // The hit area includes its right edge: with the arrow at x 20, the point at 20 plus
             // the full width still hits.
             EXPECT_TRUE(unlockSlider.ArrowHitTest(20 + theme::kArrowWidth, arrowTop));
             const int rightEnd = 220 - theme::kArrowWidth;
             EXPECT_FALSE(unlockSlider.ArrowMoveTo(rightEnd));
             EXPECT_TRUE(unlockSlider.ArrowMoveTo(rightEnd + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // WriteTheme skips the missing image but deletes nothing, so the copy written for an
        // earlier row has to go first. On the first row there is no file yet and the failed
        // removal does no harm.
        std::remove((std::string("data/") + c.missing).c_str());
        WriteTheme(FixtureTheme(), c.missing);
        // This wipes what the row before drew; the checks for wallpaper around a widget depend on
        // it.
        ScreenSurface.BlitTopLeft(wallpaper, ScreenSurface.screen);
        CreateWidgets(20, 120);
        c.check();
        UseEverything();
        unlockSlider.Reset();
        clockWidget.Reset();
        infoPanel.Reset();
    }
}

TEST_F(RobustnessTest, UnusableFontDrawsNoTextAndTheWidgetsGoOn) {
    WriteTheme(FixtureTheme());
    {
        // WriteTheme has to come first because it makes data/. The inner block closes the stream,
        // so the text is on disk before a font is opened from it.
        std::ofstream garbage("data/garbage.ttf");
        garbage << "not a font";
    }
    struct Case {
        const char* what;
        std::string path;
        int smallSize;
        bool smallText, bigText;
    };
    const Case cases[] = {
        {"missing file", "data/none.ttf", 16, false, false},
        {"not a font", "data/garbage.ttf", 16, false, false},
        {"size 0 is the default size", "", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row without a path keeps the default font, so its size is the one thing it tests.
        if (!c.path.empty()) config.writeEntry("FONT", "Path", QString(c.path));
        Write(keys::FontSmall, c.smallSize);
        CreateWidgets(20, 120);
        UseEverything();
        EXPECT_EQ(clockWidget.dateText != nullptr, c.smallText);
        EXPECT_EQ(infoPanel.statusSurface != nullptr, c.smallText);
        // The time line uses the same font file at the big size, which no row changes, so it fails
        // with the file and not with the small size.
        EXPECT_EQ(clockWidget.timeText != nullptr, c.bigText);
        // The status string is set even when there is no font to render it with.
        EXPECT_STREQ(infoPanel.statusText, "Phone Locked");
        EXPECT_TRUE(ShowsColor(5, 5, kInfoColor));
        unlockSlider.Reset();
        clockWidget.Reset();
        infoPanel.Reset();
        // The font path and size stay in the configuration until it is reloaded, and would
        // otherwise carry over to the next row.
        UseDefaultConfiguration();
    }
}

TEST_F(RobustnessTest, ExtremeConfigurationKeepsPositionsBounded) {
    WriteTheme(FixtureTheme());
    const IntKey geometryKeys[] = {keys::InfoMinVisible, keys::UnlockMinVisible, keys::ArrowX,
                                   keys::ArrowY,         keys::ArrowXMax,        keys::InfoStatusY,
                                   keys::InfoButtonY,    keys::ArrowRetSpeed};
    // The bound adds the screen's and the widgets' heights to the coordinate limit. It is meant to
    // catch a runaway position, not to pin an exact one.
    const int limit = kCoordinateLimit + kScreenHeight + kClockH + kInfoH + kSliderH;
    for (int value : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(value);
        for (const IntKey& key : geometryKeys)
            Write(key, value);
        Write(keys::FontBig, value);
        // The clock's own coordinates are extreme in opposite directions, whichever value the keys
        // hold in this pass.
        CreateWidgets(INT_MAX, INT_MIN);
        UseEverything();
        for (int position :
             {clockWidget.x, clockWidget.y, infoPanel.y, unlockSlider.y, unlockSlider.arrowX}) {
            EXPECT_LE(std::abs(position), limit);
        }
        unlockSlider.Reset();
        clockWidget.Reset();
        infoPanel.Reset();
        UseDefaultConfiguration();
    }
}

}  // namespace
