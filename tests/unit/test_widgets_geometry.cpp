// Positions, limits and pushes of the clock, the info panel and the unlock
// slider, their glides, the arrow and its return, hit tests and the repair
// of the screen under a moved widget.
#include <climits>
#include <vector>

#include "test_widgets_support.h"

namespace {

using namespace widgets_test;

// Starts each test from newly created and drawn widgets: the info panel at y -36, the slider at
// 305 and the clock at (20, 120), on a 240 x 320 screen. The panel is 60 high, the slider 50 and
// the clock 200 x 80; the expected positions below build on these sizes.
class WidgetGeometry : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the widgets would be created on a half-made fixture.
        if (HasFatalFailure()) return;
        CreateFixtureWidgets();
    }
    // Places the widgets without drawing, as a test's starting point.
    static void Place(int panelY, int sliderY, int clockX, int clockY) {
        // Writes the fields directly, so no limit applies and nothing is pushed, even where
        // widgets overlap. The screen keeps its old picture; tests that check pixels move the
        // widgets with their own methods instead.
        infoPanel.y = panelY;
        unlockSlider.y = sliderY;
        clockWidget.x = clockX;
        clockWidget.y = clockY;
    }
};

TEST_F(WidgetGeometry, CreationPlacesPanelsHiddenAndTheClockWhereAsked) {
    EXPECT_EQ(infoPanel.x, 0);
    EXPECT_EQ(infoPanel.y, 24 - kInfoH);
    EXPECT_EQ(unlockSlider.x, 0);
    EXPECT_EQ(unlockSlider.y, 320 - 15);
    EXPECT_EQ(unlockSlider.arrowX, 20);
    EXPECT_EQ(unlockSlider.arrowY, 17);
    EXPECT_EQ(clockWidget.x, 20);
    EXPECT_EQ(clockWidget.y, 120);
    // Drawn: the panel's strip at the top, its hidden rows not at all.
    EXPECT_TRUE(ShowsColor(5, 5, kInfoColor));
    EXPECT_TRUE(ShowsColor(5, 30, kWallpaperColor));
    EXPECT_TRUE(ShowsColor(25, 125, kClockColor));
    EXPECT_TRUE(ShowsColor(5, 310, kSliderColor));
    EXPECT_TRUE(ShowsColor(5, 300, kWallpaperColor));
}

TEST_F(WidgetGeometry, CreationCentresNarrowPanelsAndKeepsAnOffLimitsClockWhereStored) {
    unlockSlider.Reset();
    clockWidget.Reset();
    infoPanel.Reset();
    WriteTheme({{"wdg_clock/bg.png", kClockW, kClockH, kClockColor},
                {"wdg_info/bg.png", 101, kInfoH, kInfoColor},
                {"wdg_unlock/bg.png", 151, kSliderH, kSliderColor}});
    CreateWidgets(-30, 5);
    // (240 - 101) / 2 = 69.5 and, for the slider, (240 - 151) / 2 = 44.5; both are cut to the
    // whole pixel.
    EXPECT_EQ(infoPanel.x, 69);
    EXPECT_EQ(unlockSlider.x, 44);
    EXPECT_EQ(clockWidget.x, -30);
    EXPECT_EQ(clockWidget.y, 5);
    clockWidget.MoveBy(0, 0);  // the first move puts it within its limits
    EXPECT_EQ(clockWidget.x, 0);
    // The smallest y is the bottom of the hidden panel's strip, -36 + 60 = 24.
    EXPECT_EQ(clockWidget.y, 24);
}

// One clock move: the start positions, the step, and where the widgets end. The panels' results
// are listed too because the clock can push them.
struct ClockMoveCase {
    const char* what;
    int panelY, sliderY, clockX, clockY, dx, dy;
    int wantClockX, wantClockY, wantPanelY, wantSliderY;
};

// A widget reset after use is the empty widget it was before creation, and
// a new creation gives the same widget as the first.
TEST_F(WidgetGeometry, ResetLeavesEachWidgetEmptyForANewCreation) {
    clockWidget.Press(25, 125);
    clockWidget.Drag(10, 30);
    infoPanel.Press(5, 5);
    infoPanel.Drag(0, 10);
    unlockSlider.Press(5, 310);
    EXPECT_FALSE(unlockSlider.Drag(0, -10));
    EXPECT_FALSE(unlockSlider.ArrowMoveTo(60));
    clockWidget.Reset();
    infoPanel.Reset();
    unlockSlider.Reset();
    for (const WidgetBox* widget :
         std::vector<const WidgetBox*>{&clockWidget, &infoPanel, &unlockSlider}) {
        EXPECT_EQ(widget->background, nullptr);
        EXPECT_EQ(widget->wallpaper, nullptr);
        EXPECT_EQ(widget->x, 0);
        EXPECT_EQ(widget->y, 0);
    }
    EXPECT_FALSE(clockWidget.dragging);
    EXPECT_EQ(clockWidget.timeText, nullptr);
    EXPECT_EQ(clockWidget.bigFont, nullptr);
    EXPECT_EQ(clockWidget.minute, -1);
    EXPECT_FALSE(infoPanel.dragging);
    EXPECT_EQ(infoPanel.button, nullptr);
    EXPECT_EQ(infoPanel.font, nullptr);
    EXPECT_STREQ(infoPanel.statusText, "");
    EXPECT_FALSE(unlockSlider.panelDragging);
    EXPECT_EQ(unlockSlider.arrow, nullptr);
    EXPECT_EQ(unlockSlider.arrowX, 0);

    CreateWidgets(20, 120);
    EXPECT_EQ(clockWidget.y, 120);
    EXPECT_EQ(infoPanel.y, 24 - kInfoH);
    EXPECT_EQ(unlockSlider.y, 320 - 15);
    EXPECT_EQ(unlockSlider.arrowX, 20);
    EXPECT_STREQ(infoPanel.statusText, "Phone Locked");
    EXPECT_NE(clockWidget.timeText, nullptr);
}

TEST_F(WidgetGeometry, ClockMovesWithinItsLimitsAndAgainstThePanels) {
    // Hidden still leaves a strip: the panel's bottom edge is at 24 and the slider's top at 305.
    // Between them the clock's y can go from 24 to 305 - 80 = 225.
    const int hiddenPanel = -36, hiddenSlider = 305, shownSlider = 270;
    const ClockMoveCase cases[] = {
        {"free move", hiddenPanel, hiddenSlider, 20, 120, 10, 20, 30, 140, hiddenPanel,
         hiddenSlider},
        {"right edge", hiddenPanel, hiddenSlider, 20, 120, 100, 0, 40, 120, hiddenPanel,
         hiddenSlider},
        {"left edge", hiddenPanel, hiddenSlider, 20, 120, -50, 0, 0, 120, hiddenPanel,
         hiddenSlider},
        {"pushes a shown panel up", 0, hiddenSlider, 20, 60, 0, -10, 20, 50, -10, hiddenSlider},
        {"stops at the hidden panel's strip", hiddenPanel, hiddenSlider, 20, 30, 0, -10, 20, 24,
         hiddenPanel, hiddenSlider},
        {"only sideways at the strip", hiddenPanel, hiddenSlider, 20, 24, -5, -5, 15, 24,
         hiddenPanel, hiddenSlider},
        {"stops below a shown panel", 0, hiddenSlider, 20, 100, 0, -50, 20, 60, 0, hiddenSlider},
        {"held while the panel overlaps it", 0, hiddenSlider, 20, 40, 5, 0, 20, 40, 0,
         hiddenSlider},
        {"pushes a shown slider down", hiddenPanel, shownSlider, 20, 190, 0, 10, 20, 200,
         hiddenPanel, 280},
        {"stops above a shown slider", hiddenPanel, shownSlider, 20, 100, 0, 100, 20, 190,
         hiddenPanel, shownSlider},
        {"stops at the hidden slider's strip", hiddenPanel, hiddenSlider, 20, 200, 0, 50, 20, 225,
         hiddenPanel, hiddenSlider},
        {"held while the slider overlaps it, sideways too", hiddenPanel, shownSlider, 20, 200, 5,
         -5, 20, 200, hiddenPanel, shownSlider},
        {"free to leave the slider's overlap", hiddenPanel, shownSlider, 20, 200, 0, -20, 20, 180,
         hiddenPanel, shownSlider},
    };
    // Whether the clock pushes a panel or stops depends on where the move begins. At y 60 it
    // touches a shown panel (0 + 60), so 10 up takes the panel along to -10; from y 100 a step of
    // 50 ends at the edge, 60, and the panel stays. A clock that overlaps a panel keeps its place,
    // sideways too, unless the step leads out of the overlap.
    for (const ClockMoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        Place(c.panelY, c.sliderY, c.clockX, c.clockY);
        clockWidget.MoveBy(c.dx, c.dy);
        EXPECT_EQ(clockWidget.x, c.wantClockX);
        EXPECT_EQ(clockWidget.y, c.wantClockY);
        EXPECT_EQ(infoPanel.y, c.wantPanelY);
        EXPECT_EQ(unlockSlider.y, c.wantSliderY);
    }
}

// Serves both panels: panelY and the wanted panel position belong to the one that moves, the info
// panel or the slider. The other one is kept hidden.
struct PanelMoveCase {
    const char* what;
    int panelY, clockY, dx, dy;
    int wantPanelX, wantPanelY, wantClockY;
};

TEST_F(WidgetGeometry, InfoPanelMovesWithinItsLimitsAndPushesTheClock) {
    const PanelMoveCase cases[] = {
        {"stops against the clock", -20, 50, 0, 15, 0, -10, 50},
        {"touching, pushes the clock down", -10, 50, 0, 5, 0, -5, 55},
        {"fully shown at most", -36, 200, 0, 100, 0, 0, 200},
        {"hidden at least", 0, 200, 0, -100, 0, -36, 200},
        {"a full-width panel stays at the left edge", -36, 200, 10, 0, 0, -36, 200},
        {"goes on over a clock it already overlaps", -36, 20, 0, 5, 0, -31, 20},
    };
    // From -20 the panel's bottom is at 40, and a step of 15 would take it to 55; it stops at the
    // clock's top, 50, which makes y -10. From -10 it touches already, and a step of 5 takes the
    // clock from 50 to 55. With the clock at 20, above the hidden panel's edge at 24, the panel
    // moves on and leaves the clock where it is.
    for (const PanelMoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        Place(c.panelY, 305, 20, c.clockY);
        infoPanel.MoveBy(c.dx, c.dy);
        EXPECT_EQ(infoPanel.x, c.wantPanelX);
        EXPECT_EQ(infoPanel.y, c.wantPanelY);
        EXPECT_EQ(clockWidget.y, c.wantClockY);
    }
}

TEST_F(WidgetGeometry, SliderMovesWithinItsLimitsAndPushesTheClock) {
    const PanelMoveCase cases[] = {
        {"touching, raises the clock with it", 300, 220, 0, -5, 0, 295, 215},
        {"stops against the clock from below", 305, 200, 0, -40, 0, 280, 200},
        {"fully shown at most", 305, 20, 0, -100, 0, 270, 20},
        {"hidden at least", 270, 20, 0, 100, 0, 305, 20},
        {"fully shown, does not push further", 270, 190, 0, -5, 0, 270, 190},
        {"goes on under a clock it already overlaps", 275, 200, 0, -3, 0, 272, 200},
    };
    // The mirror image, measured at the clock's bottom, y + 80. A slider at 300 touches a clock at
    // 220 and raises it. At 270 the slider has no way left to go, so the clock at 190 is not
    // pushed although they touch.
    for (const PanelMoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        Place(-36, c.panelY, 20, c.clockY);
        unlockSlider.MoveBy(c.dx, c.dy);
        EXPECT_EQ(unlockSlider.x, c.wantPanelX);
        EXPECT_EQ(unlockSlider.y, c.wantPanelY);
        EXPECT_EQ(clockWidget.y, c.wantClockY);
    }
}

// A direction of 1 glides down and -1 up for both, so 1 shows the info panel but hides the slider.
struct GlideCase {
    const char* what;
    bool infoPanelGlides;  // else the slider
    int startY, direction, clockY;
    int wantY, wantClockY;
};

TEST_F(WidgetGeometry, ShowHideGlidesToTheEndPosition) {
    const GlideCase cases[] = {
        {"panel shows", true, -36, 1, 120, 0, 120},
        {"panel hides", true, 0, -1, 120, -36, 120},
        {"panel stays with 0", true, -20, 0, 120, -20, 120},
        {"panel shows and pushes the clock ahead", true, -36, 1, 50, 0, 60},
        {"slider shows", false, 305, -1, 120, 270, 120},
        {"slider hides", false, 270, 1, 120, 305, 120},
        {"slider stays with 0", false, 290, 0, 120, 290, 120},
        {"slider shows and raises the clock ahead", false, 305, -1, 200, 270, 190},
    };
    // A single MoveBy of 36 would stop at -10 against a clock at 50. The glide goes on after the
    // contact and pushes the clock to 60, the bottom edge of the fully shown panel. In the same
    // way the slider raises a clock from 200 to 270 - 80 = 190.
    for (const GlideCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.infoPanelGlides) {
            Place(c.startY, 305, 20, c.clockY);
            infoPanel.ShowHide(c.direction);
            EXPECT_EQ(infoPanel.y, c.wantY);
        } else {
            Place(-36, c.startY, 20, c.clockY);
            unlockSlider.ShowHide(c.direction);
            EXPECT_EQ(unlockSlider.y, c.wantY);
        }
        EXPECT_EQ(clockWidget.y, c.wantClockY);
    }
}

TEST_F(WidgetGeometry, ShowHideEndsForAnyStripHeight) {
    struct Case {
        int minVisible;
        int wantPanelShown, wantPanelHidden, wantSliderShown, wantSliderHidden;
    };
    // A strip is at least one row and at most the whole panel (60 and 50
    // rows high): a hidden panel keeps a row on the screen to pull, and one
    // whose strip is the whole panel stays shown.
    const Case cases[] = {
        {0, 0, -59, 270, 319},   {1, 0, -59, 270, 319},       {100, 0, 0, 270, 270},
        {-10, 0, -59, 270, 319}, {INT_MIN, 0, -59, 270, 319}, {INT_MAX, 0, 0, 270, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minVisible);
        Write(keys::InfoMinVisible, c.minVisible);
        Write(keys::UnlockMinVisible, c.minVisible);
        Place(-36, 305, 20, 100);  // the clock out of the way of both glides
        infoPanel.ShowHide(1);
        EXPECT_EQ(infoPanel.y, c.wantPanelShown);
        infoPanel.ShowHide(-1);
        EXPECT_EQ(infoPanel.y, c.wantPanelHidden);
        unlockSlider.ShowHide(-1);
        EXPECT_EQ(unlockSlider.y, c.wantSliderShown);
        unlockSlider.ShowHide(1);
        EXPECT_EQ(unlockSlider.y, c.wantSliderHidden);
    }
}

TEST_F(WidgetGeometry, HitTestsIncludeAllFourEdges) {
    Place(0, 270, 20, 120);
    struct Case {
        const char* what;
        bool (*test)(int, int);
        int px, py;
        bool want;
    };
    // These lambdas capture nothing, so they convert to the plain function pointer in Case.
    auto clock = [](int px, int py) { return clockWidget.HitTest(px, py); };
    auto panel = [](int px, int py) { return infoPanel.HitTest(px, py); };
    auto button = [](int px, int py) { return infoPanel.ButtonHitTest(px, py); };
    auto slider = [](int px, int py) { return unlockSlider.HitTest(px, py); };
    auto arrow = [](int px, int py) { return unlockSlider.ArrowHitTest(px, py); };
    // The far edge counts as inside: the clock at 20 with a width of 200 is hit at 220 and missed
    // at 221. The arrow's top is the slider's y plus its own offset, 270 + 17 = 287.
    const Case cases[] = {
        {"clock top left", clock, 20, 120, true},
        {"clock bottom right", clock, 220, 200, true},
        {"left of the clock", clock, 19, 150, false},
        {"right of the clock", clock, 221, 150, false},
        {"above the clock", clock, 100, 119, false},
        {"below the clock", clock, 100, 201, false},
        {"panel bottom edge", panel, 100, 60, true},
        {"below the panel", panel, 100, 61, false},
        {"button top left", button, 90, 2, true},
        {"button bottom right", button, 150, 22, true},
        {"right of the button", button, 151, 10, false},
        {"below the button", button, 100, 23, false},
        {"slider top edge", slider, 0, 270, true},
        {"above the slider", slider, 0, 269, false},
        {"arrow top left", arrow, 20, 287, true},
        {"arrow bottom right", arrow, 60, 317, true},
        {"right of the arrow", arrow, 61, 300, false},
        {"above the arrow", arrow, 40, 286, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.test(c.px, c.py), c.want);
    }
}

TEST_F(WidgetGeometry, MovesRepairTheWallpaperAndDrawAtTheNewPlace) {
    clockWidget.MoveBy(30, 90);  // from (20, 120) to (50, 210)
    EXPECT_TRUE(ShowsColor(25, 125, kWallpaperColor));
    EXPECT_TRUE(ShowsColor(55, 215, kClockColor));
    EXPECT_TRUE(ShowsColor(55, 289, kClockColor));

    infoPanel.ShowHide(1);
    EXPECT_TRUE(ShowsColor(5, 50, kInfoColor));
    infoPanel.ShowHide(-1);
    EXPECT_TRUE(ShowsColor(5, 50, kWallpaperColor));
    EXPECT_TRUE(ShowsColor(5, 20, kInfoColor));

    // The clock's bottom edge is at 290 here, so the rising slider meets it and pushes it up to
    // 190, clear of the rows checked below.
    unlockSlider.ShowHide(-1);
    EXPECT_TRUE(ShowsColor(5, 275, kSliderColor));
    EXPECT_TRUE(ShowsColor(25, 290, kArrowColor));
    unlockSlider.ShowHide(1);
    EXPECT_TRUE(ShowsColor(5, 275, kWallpaperColor));
    EXPECT_TRUE(ShowsColor(25, 290, kWallpaperColor));
}

class ArrowTest : public WidgetGeometry {
protected:
    void SetUp() override {
        WidgetGeometry::SetUp();
        if (HasFatalFailure()) return;
        unlockSlider.ShowHide(-1);  // the arrow on the screen
    }
};

TEST_F(ArrowTest, ArrowStaysOnItsTrackAndUnlocksOnlyBeyondItsEnd) {
    struct Case {
        int startX, dx, wantX;
        bool unlocked;
    };
    const Case cases[] = {
        {100, 80, 180, false}, {100, 81, 180, true},  {100, 300, 180, true},
        {100, -80, 20, false}, {100, -81, 20, false}, {20, 160, 180, false},
    };
    // The arrow's x is held within 20 to 180, and the result tells whether the wanted x lay beyond
    // 180: 100 + 80 is the end itself and does not unlock, 100 + 81 does. Overshooting on the
    // left, to 19, does not unlock either.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startX << " by " << c.dx);
        EXPECT_FALSE(unlockSlider.ArrowMoveTo(c.startX));
        EXPECT_EQ(unlockSlider.ArrowMoveBy(c.dx), c.unlocked);
        EXPECT_EQ(unlockSlider.arrowX, c.wantX);
    }
}

TEST_F(ArrowTest, ArrowLimitsFollowTheConfiguration) {
    Write(keys::ArrowX, 30);
    // A limit for the arrow's right edge: with a width of 40 the arrow stops at 150 - 40 = 110.
    Write(keys::ArrowXMax, 150);
    EXPECT_FALSE(unlockSlider.ArrowMoveTo(0));
    EXPECT_EQ(unlockSlider.arrowX, 30);
    EXPECT_FALSE(unlockSlider.ArrowMoveTo(110));
    EXPECT_TRUE(unlockSlider.ArrowMoveTo(111));
    EXPECT_EQ(unlockSlider.arrowX, 110);
}

// The values as they take effect on the fixture's slider (240x50, arrow
// 40x30): the arrow rests on the panel with room for a track of its own width
// at least, the track ends on the panel at least that far beyond the rest,
// and the arrow's row keeps it on the panel. The file keeps what was stored.
TEST_F(ArrowTest, ArrowGeometryIsHeldToThePanelAndTheStoredValuesStay) {
    struct Case {
        const char* what;
        int arrowX, arrowXMax, arrowY;
        int wantRest, wantRightLimit, wantRow;
    };
    const Case cases[] = {
        {"defaults", 20, 220, 17, 20, 220, 17},
        {"the panel's own limits", 0, 240, 20, 0, 240, 20},
        {"end beyond the panel", 20, 400, 17, 20, 240, 17},
        {"end before the rest", 20, 0, 17, 20, 100, 17},
        {"end at the rest", 100, 140, 17, 100, 180, 17},
        {"rest far right", 100000, 220, 17, 160, 240, 17},
        {"rest far left", -100000, 220, 17, 0, 220, 17},
        {"row below the panel", 20, 220, 100000, 20, 220, 20},
        {"row above the panel", 20, 220, -5, 20, 220, 0},
        {"all at the int's ends", INT_MAX, INT_MIN, INT_MIN, 160, 240, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(keys::ArrowX, c.arrowX);
        Write(keys::ArrowXMax, c.arrowXMax);
        Write(keys::ArrowY, c.arrowY);
        EXPECT_EQ(unlockSlider.RestX(), c.wantRest);
        EXPECT_EQ(unlockSlider.RightLimit(), c.wantRightLimit);
        EXPECT_EQ(unlockSlider.ArrowRow(), c.wantRow);
        // The track's end is reached, and only beyond it the slider unlocks.
        const int end = c.wantRightLimit - kArrowW;
        EXPECT_FALSE(unlockSlider.ArrowMoveTo(c.wantRest - 1));
        EXPECT_EQ(unlockSlider.arrowX, c.wantRest);
        EXPECT_FALSE(unlockSlider.ArrowMoveTo(end));
        EXPECT_TRUE(unlockSlider.ArrowMoveTo(end + 1));
        EXPECT_EQ(unlockSlider.arrowX, end);
        EXPECT_EQ(Read(keys::ArrowX), c.arrowX);
        EXPECT_EQ(Read(keys::ArrowXMax), c.arrowXMax);
        EXPECT_EQ(Read(keys::ArrowY), c.arrowY);
    }
}

TEST_F(ArrowTest, ArrowMoveRepairsItsOldPlaceAndDrawsTheNewOne) {
    EXPECT_FALSE(unlockSlider.ArrowMoveTo(100));
    // Old place (20..60, 287..317): the panel again; new place: the arrow.
    EXPECT_TRUE(ShowsColor(30, 300, kSliderColor));
    EXPECT_TRUE(ShowsColor(110, 300, kArrowColor));
    // The arrow's last column and row: 100 + 40 - 1 and 287 + 30 - 1.
    EXPECT_TRUE(ShowsColor(139, 316, kArrowColor));
    EXPECT_TRUE(ShowsColor(140, 300, kSliderColor));
}

TEST_F(ArrowTest, ArrowBelowTheScreenStillMoves) {
    unlockSlider.ShowHide(1);  // arrow top at 305 + 17, below the screen
    // Nothing of the arrow is on the screen, yet its position must change; the visible strip goes
    // on showing the bare panel.
    EXPECT_FALSE(unlockSlider.ArrowMoveTo(100));
    EXPECT_EQ(unlockSlider.arrowX, 100);
    EXPECT_TRUE(ShowsColor(110, 310, kSliderColor));
}

TEST_F(ArrowTest, ReturnGlideStepsBackToRestThenStops) {
    struct Case {
        int speed;
        std::vector<int> positions;
    };
    // From 100 in steps of 8 the arrow reaches 20 after ten steps. The 20 stands twice because the
    // step that arrives leaves arrowReturning set, and the next one finds the arrow at rest and
    // clears it. With 30 the third step would give 10 and is held at 20.
    const std::vector<int> bySteps8{92, 84, 76, 68, 60, 52, 44, 36, 28, 20, 20};
    const Case cases[] = {
        {8, bySteps8},
        {30, {70, 40, 20, 20}},
        {0, bySteps8},  // no speed would never bring it back: the default
        {-5, bySteps8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Write(keys::ArrowRetSpeed, c.speed);
        EXPECT_FALSE(unlockSlider.ArrowMoveTo(100));
        unlockSlider.arrowReturning = true;
        std::vector<int> positions;
        bool unlocked = false;
        // The bound of 50 ends the loop if the flag is not cleared; the positions then differ from
        // the expected list.
        while (unlockSlider.arrowReturning && positions.size() < 50) {
            unlocked = unlocked || unlockSlider.ReturnStep();
            positions.push_back(unlockSlider.arrowX);
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_FALSE(unlockSlider.arrowReturning);
        EXPECT_FALSE(unlocked);
    }
}

}  // namespace
