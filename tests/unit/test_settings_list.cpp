// The settings list: rubber-band limits, tap versus drag, the tapped row,
// the kinetic flow and spring-back, building the rows from the configuration
// and writing them back.
#include <climits>

#include "test_settings_support.h"

using namespace settings_test;

namespace {

// Ten rows of 40 pixels: content 10 * 40 + 9 * 6 = 454 pixels in a list of
// 200, so the rest range is 0..264 and the hard limits -25..289.
const std::vector<int> kTenRows(10, 40);
// With kTenRows the lower rest limit is 454 - 200 + 10 = 264, ten pixels past the point where the
// content's end meets the view's end; the hard limit lies 25 further on, at 289.
constexpr int kHeight = 200;

// Fixture for lists laid out by hand on a blank backdrop. Tests set scrollPos directly, feed
// touches in and call selfFlow once per frame, so no clock or event queue takes part. Each test
// calls forgetRows last, because it overwrites the row kinds.
class SettingsListTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        backdrop = ScreenSurface.CreateSurface(kScreenWidth, kScreenHeight, 255);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // backdrop without checking it. TearDown still runs.
        ASSERT_NE(backdrop, nullptr);
    }
    void TearDown() override {
        // Released before the base class tears down, in the reverse order of SetUp.
        ScreenSurface.FreeSurface(backdrop);
        ScreenTest::TearDown();
    }
    // A list whose rows are not configuration rows, so that destroying it
    // writes nothing.
    void forgetRows(SettingsList& list) {
        for (auto& item : list.items)
            item.kind = SettingKind::EmptySlot;
    }
    SDL_Surface* backdrop = nullptr;
};

TEST_F(SettingsListTest, ContentHeightIsRowsPlusGaps) {
    SettingsList list;
    layOut(list, backdrop, kTenRows, kHeight);
    EXPECT_EQ(list.contentHeight, 10 * 40 + 9 * 6);
    forgetRows(list);
}

// One drag from a given scroll position. Positive deltas mean the finger moves down, which lowers
// scrollPos: 100 with {10, 5} ends at 85.
struct DragCase {
    const char* name;
    int start;
    std::vector<int> deltas;
    int expected;  // INT_MAX stands for the lower hard limit T - H + 35
};

// Several small motions and one large one must stop at the same place. From 0, three motions of 10
// give -10, -20 and then -25 instead of -30; from 250, three of -20 give 270, 289 and 289.
TEST_F(SettingsListTest, DragsFollowTheFingerAndStopAtTheHardLimits) {
    const DragCase cases[] = {
        {"down a little", 100, {10, 5}, 85},
        {"up a little", 100, {-10, -5}, 115},
        {"past the first row", 0, {10, 10, 10}, -25},
        {"far past the first row", 200, {300}, -25},
        {"past the last row", 250, {-20, -20, -20}, INT_MAX},
        {"far past the last row", 0, {-1000}, INT_MAX},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        list.scrollPos = c.start;
        dragBy(list, c.deltas);
        // The lower limit depends on the content height, which is known once layOut has run, so
        // the table carries a marker and the value is worked out here: 454 - 200 + 35 = 289.
        const int expected = c.expected == INT_MAX ? list.contentHeight - kHeight + 35 : c.expected;
        EXPECT_EQ(list.scrollPos, expected);
        // No release has been sent yet, so the drag must still be in progress even when the list
        // is pinned at a limit.
        EXPECT_TRUE(list.dragging);
        forgetRows(list);
    }
}

TEST_F(SettingsListTest, MotionBeyondAHardLimitMovesNothingAndRecordsNothing) {
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        dragBy(list, {direction * 1000});
        const int atLimit = list.scrollPos;
        const int count = list.deltaCount;
        const int newest = list.recentDeltas[2];
        list.touchMove(0, direction * 7, 0);
        list.touchMove(0, direction * 3, 0);
        EXPECT_EQ(list.scrollPos, atLimit);
        EXPECT_EQ(list.deltaCount, count);
        EXPECT_EQ(list.recentDeltas[2], newest);
        forgetRows(list);
    }
}

TEST_F(SettingsListTest, ContentShorterThanTheListNeverScrollsNorFlows) {
    // 2 * 60 + 6 = 126 < 200: drags move nothing; 126 <= 190: a flow stops.
    SettingsList list;
    layOut(list, backdrop, {60, 60}, kHeight);
    dragBy(list, {-30, -30, -30});
    EXPECT_EQ(list.scrollPos, 0);
    list.touchUp(300, 0);
    EXPECT_TRUE(list.flowing);
    list.selfFlow(true);
    EXPECT_FALSE(list.flowing);
    EXPECT_EQ(list.scrollPos, 0);
    forgetRows(list);
}

TEST_F(SettingsListTest, FlingOfTenTwelveFourteenGlidesSeventyEightPixelsOverTwelveFrames) {
    SettingsList list;
    layOut(list, backdrop, kTenRows, kHeight);
    list.scrollPos = 250;
    dragBy(list, {10, 12, 14});
    ASSERT_EQ(list.scrollPos, 250 - 36);
    list.touchUp(300, 0);
    ASSERT_TRUE(list.flowing);

    const std::vector<int> positions = runFlow(list);
    std::vector<int> steps;
    int previous = 250 - 36;
    for (int p : positions) {
        steps.push_back(previous - p);
        previous = p;
    }
    const std::vector<int> expected = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(list.scrollPos, 250 - 36 - 78);
    EXPECT_FALSE(list.flowing);
    EXPECT_EQ(list.flowSpeed, 0);
    EXPECT_EQ(list.deltaCount, 0);
    forgetRows(list);
}

// The glide's speed comes from the motions of the last kGlideWindowMs before
// the release; older ones count as no motion. A finger that rested before
// lifting leaves the list where it is.
struct GlideCase {
    const char* what;
    Uint32 motionTimes[3];  // of the deltas 10, 12 and 14
    Uint32 releaseMs;
    int firstStep;  // the glide's first frame, 0 for none
};

TEST_F(SettingsListTest, TheGlideTakesOnlyTheMotionOfTheLastHundredMilliseconds) {
    const GlideCase cases[] = {
        {"lifted while moving", {1000, 1020, 1040}, 1060, 12},
        {"the oldest at the window's edge", {1000, 1020, 1040}, 1100, 12},
        {"the oldest just past it", {1000, 1020, 1040}, 1101, (12 + 14) / 3},
        {"only the newest within it", {1000, 1020, 1040}, 1130, 14 / 3},
        {"rested a second before lifting", {1000, 1020, 1040}, 2040, 0},
        {"rested just past the window", {1000, 1020, 1040}, 1141, 0},
        {"across the clock's wrap", {0xFFFFFFF0u, 0xFFFFFFFAu, 4}, 20, 12},
    };
    for (const GlideCase& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        list.scrollPos = 250;
        list.touchDown();
        list.touchMove(SettingsList::kTapSlop + 1, 0, c.motionTimes[0]);
        const int deltas[3] = {10, 12, 14};
        for (int i = 0; i < 3; ++i)
            list.touchMove(0, deltas[i], c.motionTimes[i]);
        ASSERT_EQ(list.scrollPos, 250 - 36);
        list.touchUp(300, c.releaseMs);
        ASSERT_TRUE(list.flowing);
        list.selfFlow(true);
        EXPECT_EQ(250 - 36 - list.scrollPos, c.firstStep);
        runFlow(list);
        EXPECT_FALSE(list.flowing);
        forgetRows(list);
    }
}

// One release and the frames after it. The length of expected matters as much as its values, since
// it fixes the frame in which the flow ends.
struct FlowCase {
    const char* name;
    int start;
    std::vector<int> deltas;    // vertical motions of the drag
    std::vector<int> expected;  // scroll position after each frame
};

TEST_F(SettingsListTest, FlowsStopAtHardLimitsAndSpringBackIntoTheRestRange) {
    // Rest range 0..264, hard limits -25..289.
    const FlowCase cases[] = {
        {"fling into the top", 20, {10, 12, 14}, {-20, -15, -10, -5, 0, 0}},
        {"fling into the bottom", 260, {-10, -12, -14}, {284, 279, 274, 269, 264, 264}},
        {"1, 1, 0 in range stops at once", 102, {1, 1, 0}, {100}},
        {"1, 1, 0 above the top springs back", -10, {1, 1, 0}, {-7, -2, 0, 0}},
        {"1, 1, 0 below the bottom springs back", 272, {1, 1, 0}, {265, 264, 264}},
        {"slow fling ends beyond the top", 3, {2, 2, 2}, {-5, -1, 0, 0}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        list.scrollPos = c.start;
        dragBy(list, c.deltas);
        list.touchUp(300, 0);
        EXPECT_EQ(runFlow(list), c.expected);
        EXPECT_FALSE(list.flowing);
        EXPECT_FALSE(list.atEdge);
        forgetRows(list);
    }
}

TEST_F(SettingsListTest, PressDuringTheSpringBackStopsTheListWhereItIs) {
    SettingsList list;
    layOut(list, backdrop, kTenRows, kHeight);
    list.scrollPos = -25;
    dragBy(list, {0});
    list.touchUp(300, 0);
    list.selfFlow(true);
    ASSERT_EQ(list.scrollPos, -20);
    ASSERT_TRUE(list.atEdge);

    list.touchDown();
    EXPECT_FALSE(list.flowing);
    EXPECT_FALSE(list.atEdge);
    EXPECT_EQ(list.scrollPos, -20);
    list.touchUp(kListY + 300, 0);  // a tap below every row
    EXPECT_FALSE(list.flowing);
    EXPECT_EQ(list.scrollPos, -20);
    forgetRows(list);
}

// A press, its motions and a release, with the outcome expected of them: a tap flips the row, a
// drag scrolls and flips nothing.
struct GestureCase {
    const char* name;
    std::vector<std::pair<int, int>> motions;  // (xrel, yrel) between press and release
    bool drag;
    int scrollPos;  // after the release
};

TEST_F(SettingsListTest, TapOrDragIsDecidedByHowFarTheFingerGotFromThePress) {
    // Row 2 spans y 55 + 92 .. 55 + 132 on the screen at scroll position 0;
    // the release is on it in every case.
    const int releaseY = kInnerTop + 2 * 46 + 10;
    const int slop = SettingsList::kTapSlop;
    const GestureCase cases[] = {
        {"no motion", {}, false, 0},
        {"four one-pixel jitters", {{0, -1}, {1, 0}, {0, -1}, {-1, 1}}, false, 0},
        {"many jitters back and forth", std::vector<std::pair<int, int>>(20, {0, 0}), false, 0},
        {"to the edge of the tap area and back",
         {{0, -slop}, {0, slop}, {slop, 0}, {-slop, 0}, {0, -slop}},
         false,
         0},
        {"one fast motion of 90 pixels", {{0, -90}}, true, 90},
        {"one pixel past the tap area", {{0, -slop - 1}}, true, slop + 1},
        {"past it sideways and up together", {{6, -6}}, true, 6},
        {"slowly out of the tap area", std::vector<std::pair<int, int>>(12, {0, -1}), true, 4},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        list.touchDown();
        for (const auto& [dx, dy] : c.motions)
            list.touchMove(dx, dy, 0);
        EXPECT_EQ(list.dragging, c.drag);
        EXPECT_EQ(list.tracking, !c.drag);
        list.touchUp(releaseY, 0);
        const int tappedRow = c.drag ? -1 : 2;
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(list.items[row].yesNo, row == tappedRow) << row;
        list.selfFlow(false);
        EXPECT_EQ(list.scrollPos, c.scrollPos);
        forgetRows(list);
    }
}

TEST_F(SettingsListTest, ATapThatStopsAGlideOnlyStopsIt) {
    // Row 2 is under the finger throughout.
    const int rowTwoY = kInnerTop + 2 * 46 + 10;
    const struct {
        const char* name;
        std::vector<int> drag;  // the drag that sets the list moving
        int framesBeforeTap;
    } cases[] = {
        {"gliding", {-10, -12, -14}, 2},
        {"springing back", {30, 30, 30}, 4},
        {"released, not yet stepped", {-10, -12, -14}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        list.scrollPos = 100;
        dragBy(list, c.drag);
        list.touchUp(rowTwoY, 0);
        for (int i = 0; i < c.framesBeforeTap; ++i)
            list.selfFlow(true);
        ASSERT_TRUE(list.flowing);
        const int stoppedAt = list.scrollPos;
        list.touchDown();
        list.touchUp(rowTwoY, 0);
        EXPECT_FALSE(list.flowing);
        EXPECT_EQ(list.scrollPos, stoppedAt);
        for (int row = 0; row < 10; ++row)
            EXPECT_FALSE(list.items[row].yesNo) << row;
        EXPECT_EQ(host::simulatedDevice().vibrations, 0);
        // The list is still now: the next tap is a tap.
        list.touchDown();
        list.touchUp(rowTwoY, 0);
        EXPECT_EQ(host::simulatedDevice().vibrations, 1);
        host::resetSimulatedDevice();
        forgetRows(list);
    }
}

struct TapCase {
    int scrollPos;
    int releaseY;
    int row;  // -1: no row
};

TEST_F(SettingsListTest, TheTappedRowIsFoundByTheReleaseYAlone) {
    // Rows of 40 with gaps of 6: row i starts at content position 46 * i; the
    // inner area starts at y 55 and the view is 200 pixels of content.
    const TapCase cases[] = {
        {0, 55, 0},   {0, 95, 0},    {0, 96, -1},  {0, 100, -1},  {0, 101, 1},
        {0, 54, -1},  {20, 55, 0},   {20, 75, 0},  {20, 76, -1},  {20, 81, 1},
        {40, 55, -1}, {40, 61, 1},   {0, 239, 4},  {0, 279, 4},   {0, 285, -1},
        {-25, 80, 0}, {-25, 79, -1}, {264, 57, 5}, {264, 245, 9}, {264, 246, -1},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scroll " << c.scrollPos << " y " << c.releaseY);
        SettingsList list;
        layOut(list, backdrop, kTenRows, kHeight);
        list.scrollPos = c.scrollPos;
        const int pressY = kListY + 1;  // where the press went down does not matter
        ASSERT_TRUE(list.contains(kListX, pressY));
        list.touchDown();
        list.touchUp(c.releaseY, 0);
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(list.items[row].yesNo, row == c.row) << row;
        EXPECT_EQ(list.scrollPos, c.scrollPos);
        forgetRows(list);
    }
}

TEST_F(SettingsListTest, ATapVibratesOnceAndAReleaseWithoutPressDoesNothing) {
    SettingsList list;
    layOut(list, backdrop, kTenRows, kHeight);
    list.touchUp(kInnerTop + 10, 0);
    EXPECT_FALSE(list.items[0].yesNo);
    EXPECT_EQ(host::simulatedDevice().vibrations, 0);
    list.touchDown();
    list.touchUp(kInnerTop + 10, 0);
    EXPECT_TRUE(list.items[0].yesNo);
    EXPECT_EQ(host::simulatedDevice().lastVibrationMs, 50);
    EXPECT_EQ(host::simulatedDevice().vibrations, 1);
    forgetRows(list);
}

struct RectCase {
    int px, py;
    bool inside;
};

TEST_F(SettingsListTest, ContainsIncludesAllFourEdges) {
    SettingsList list;
    layOut(list, backdrop, kTenRows, kHeight);
    const RectCase cases[] = {
        {8, 50, true},   {232, 50, true},   {8, 250, true},   {232, 250, true},  {120, 150, true},
        {7, 100, false}, {233, 100, false}, {100, 49, false}, {100, 251, false},
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(list.contains(c.px, c.py), c.inside) << c.px << "," << c.py;
    }
    forgetRows(list);
}

// Lists built from the configuration with init.
class SettingsConfiguredListTest : public SettingsListTest {
protected:
    void SetUp() override {
        SettingsListTest::SetUp();
        // Starts from an empty configuration, so that rows a test does not write show their
        // defaults.
        clearConfiguration();
    }
    void TearDown() override {
        // Runs after the test's list has been destroyed and has written its rows, so those values
        // do not reach the next test.
        clearConfiguration();
        SettingsListTest::TearDown();
    }
};

TEST_F(SettingsConfiguredListTest, RowsAreBuiltFromTheConfigurationWithTheirDefaults) {
    Write(keys::EnableFade, false);
    Write(keys::LightTime, 12);
    Write(keys::LightUpKey, 32);
    SettingsList list;
    list.init(backdrop, kListX, 27, kListWidth, theme::kSettingsListBottom - 27);
    EXPECT_EQ(list.itemCount, 10);
    const SettingKind kinds[] = {SettingKind::YesNo,  SettingKind::YesNo,  SettingKind::YesNo,
                                 SettingKind::Number, SettingKind::Number, SettingKind::Number,
                                 SettingKind::Key,    SettingKind::Number, SettingKind::Number,
                                 SettingKind::Number};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list.items[i].kind, kinds[i]) << i;
        EXPECT_GT(list.items[i].rowHeight, 0) << i;
    }
    // The slot after the last row must stay empty; items has more slots than itemCount uses.
    EXPECT_EQ(list.items[10].kind, SettingKind::EmptySlot);
    EXPECT_STREQ(list.items[0].label, "Show top panel at startup");
    EXPECT_STREQ(list.items[6].label, "Light Up Key");
    EXPECT_FALSE(list.items[0].yesNo);
    EXPECT_FALSE(list.items[1].yesNo);
    EXPECT_FALSE(list.items[2].yesNo);
    EXPECT_EQ(list.items[3].number, 30);
    EXPECT_EQ(list.items[4].number, 12);
    EXPECT_EQ(list.items[5].number, 25);
    EXPECT_EQ(list.items[6].keyCode, 32);
    EXPECT_EQ(list.items[7].number, 16);
    EXPECT_EQ(list.items[8].number, 20);
    EXPECT_EQ(list.items[9].number, 47);
}

TEST_F(SettingsConfiguredListTest, DestroyingTheListWritesAllTenKeys) {
    {
        // The inner scope destroys the list before the checks, since the destructor does the
        // writing. Rows left alone are written too, with the defaults they were built from.
        SettingsList list;
        list.init(backdrop, kListX, 27, kListWidth, theme::kSettingsListBottom - 27);
        list.items[0].setYesNo(true);
        list.items[2].setYesNo(false);
        list.items[4].setValue(12);
        list.items[6].setValue(SDLK_SPACE);
        // The largest int must survive being written and read back unchanged.
        list.items[9].setValue(2147483647);
    }
    // Checked apart from the values below, because a missing key would read as its default and go
    // unnoticed.
    EXPECT_EQ(settings_test::FirstPageKeyMissing(), "")
        << "every key the page writes is in the file";
    EXPECT_TRUE(Read(keys::InfoStartupVisible));
    EXPECT_FALSE(Read(keys::UnlockStartupVisible));
    EXPECT_FALSE(Read(keys::EnableFade));
    EXPECT_EQ(Read(keys::LCDOffSeconds), 30);
    EXPECT_EQ(Read(keys::LightTime), 12);
    EXPECT_EQ(Read(keys::SlideSpeed), 25);
    EXPECT_EQ(Read(keys::LightUpKey), SDLK_SPACE);
    EXPECT_EQ(Read(keys::FontSmall), 16);
    EXPECT_EQ(Read(keys::FontNormal), 20);
    EXPECT_EQ(Read(keys::FontBig), 2147483647);
}

TEST_F(SettingsConfiguredListTest, AListThatWasNeverSetUpWritesNothing) {
    { SettingsList list; }
    // Reads the file again, so that the check sees what was saved; the fallback "absent" comes
    // back if the key is not there.
    config.reload();
    EXPECT_EQ(config.readEntry("SCREEN", "LightUpKey", QString("absent")), QString("absent"));
}

TEST_F(SettingsConfiguredListTest, WithoutItsFontTheListHasFlatRowsAndStillWorks) {
    config.writeEntry("FONT", "Path", QString("/nonexistent/font.ttf"));
    SettingsList list;
    list.init(backdrop, kListX, 27, kListWidth, theme::kSettingsListBottom - 27);
    ASSERT_EQ(list.font, nullptr);
    EXPECT_EQ(list.itemCount, 10);
    list.draw(ScreenSurface.screen);
    EXPECT_EQ(list.contentHeight, 9 * 6);
    dragBy(list, {-20, -20});
    EXPECT_EQ(list.scrollPos, 0);
    list.touchUp(100, 0);
    list.selfFlow(true);
    EXPECT_FALSE(list.flowing);
    // Each row is a line one pixel high; a tap on it still flips the value.
    list.touchDown();
    list.touchUp(27 + 5 + 2 * 6, 0);
    EXPECT_TRUE(list.items[2].yesNo != Read(keys::EnableFade));
}

}  // namespace
