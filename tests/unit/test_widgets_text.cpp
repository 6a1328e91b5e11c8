// The clock's time and date lines and the info panel's status line: what is
// rendered, and that nothing is redrawn while the text stays the same.
#include <climits>
#include <ctime>
#include <fstream>
#include <string>

#include "test_widgets_support.h"

namespace {

using namespace widgets_test;

// The value stays from one test to the next, so a test that depends on the time sets it before
// Create or Refresh reads it.
time_t fakeNow = 0;
// The host time source calls this for the current time. It reads the variable on each call, so
// assigning fakeNow is enough to move the clock.
time_t FakeNow() {
    return fakeNow;
}

// Gives the moment for a date and time in UTC, which matches the TZ that SetUp sets, so the clock
// shows the very hour passed in. std::tm counts years from 1900 and months from 0: March 2024
// becomes tm_year 124 and tm_mon 2.
time_t At(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

// Whether `shown` holds exactly `text` rendered with `font` in `color`.
testing::AssertionResult ShowsText(SDL_Surface* shown, TextFont* font, const std::string& text,
                                   SDL_Color color = {255, 255, 255, 0}) {
    if (!shown) return testing::AssertionFailure() << "no text surface for \"" << text << "\"";
    SDL_Surface* expected =
        TTF_RenderText_Blended(ScreenSurface.FontFace(font), text.c_str(), color);
    bool same = expected && expected->w == shown->w && expected->h == shown->h &&
                expected->format->BytesPerPixel == shown->format->BytesPerPixel;
    for (int row = 0; same && row < shown->h; ++row) {
        same = memcmp(static_cast<Uint8*>(expected->pixels) + row * expected->pitch,
                      static_cast<Uint8*>(shown->pixels) + row * shown->pitch,
                      static_cast<size_t>(shown->w) * shown->format->BytesPerPixel) == 0;
    }
    SDL_FreeSurface(expected);
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the surface does not show \"" << text << "\"";
}

// Adds to the widget fixture a time source the tests control, UTC as the time zone and the
// complete fixture theme. Tests put a marker on the screen with Paint and then look whether a
// widget has drawn over it.
class TextTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before going on without a screen.
        if (HasFatalFailure()) return;
        setenv("TZ", "UTC", 1);
        // The new TZ value takes effect for local time conversions once tzset has read it.
        tzset();
        host::setTimeSource(FakeNow);
        WriteTheme(FixtureTheme());
    }
    void TearDown() override {
        // The fake time is taken away here, so tests of other groups do not run on it.
        host::setTimeSource(nullptr);
        WidgetTest::TearDown();
    }
    // Fills a 4x4 square straight on the screen, behind the widgets' backs, so a widget does not
    // know that its picture was touched.
    void Paint(int x, int y, Color color) {
        SDL_Rect r = DrawingLayer::MakeRect(x, y, 4, 4);
        SDL_FillRect(ScreenSurface.screen, &r,
                     SDL_MapRGB(ScreenSurface.screen->format, color.r, color.g, color.b));
    }
};

// ShowsColor accepts a difference of 2 per channel. This colour is further than that from the
// wallpaper, whose red is 10, and from the fixture's images.
constexpr Color kMarker{1, 2, 3};

TEST_F(TextTest, AFontSizeBelowOneIsTheKeysDefaultForEveryText) {
    // The settings page accepts any number for the three sizes; the clock,
    // the status line and the settings list all open their fonts this way.
    for (const IntKey* key : {&keys::FontSmall, &keys::FontNormal, &keys::FontBig}) {
        Write(*key, key->def);
        TextFont* atDefault = LoadConfiguredFont(*key);
        ASSERT_NE(atDefault, nullptr) << key->key;
        for (int size : {0, -1, -47, INT_MIN}) {
            SCOPED_TRACE(::testing::Message() << key->key << " " << size);
            Write(*key, size);
            TextFont* font = LoadConfiguredFont(*key);
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(TTF_FontHeight(ScreenSurface.FontFace(atDefault)),
                      TTF_FontHeight(ScreenSurface.FontFace(font)));
            ScreenSurface.CloseFont(font);
        }
        ScreenSurface.CloseFont(atDefault);
    }
}

TEST_F(TextTest, ClockShowsTwoDigitTimeAndTheDate) {
    struct Case {
        time_t now;
        int r, g, b;
        const char* timeLine;
        const char* dateLine;
    };
    // Hours and minutes are padded to two digits but the day is not: 00:07 goes with 5 Mar. The
    // last row's red shows that the configured colour reaches both lines.
    const Case cases[] = {
        {At(2024, 3, 5, 0, 7), 255, 255, 255, "00:07", "5 Mar 2024"},
        {At(2023, 12, 31, 23, 59, 59), 255, 255, 255, "23:59", "31 Dec 2023"},
        {At(2025, 7, 19, 9, 5), 255, 0, 0, "09:05", "19 Jul 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLine);
        Write(keys::ColorR, c.r);
        Write(keys::ColorG, c.g);
        Write(keys::ColorB, c.b);
        fakeNow = c.now;
        clockWidget.Create(20, 120, wallpaper);
        const SDL_Color color{static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                              static_cast<Uint8>(c.b), 0};
        EXPECT_TRUE(ShowsText(clockWidget.timeText, clockWidget.bigFont, c.timeLine, color));
        EXPECT_TRUE(ShowsText(clockWidget.dateText, clockWidget.smallFont, c.dateLine, color));
        clockWidget.Reset();
    }
}

TEST_F(TextTest, ClockRedrawsOnlyWhenTheMinuteChanges) {
    fakeNow = At(2023, 12, 31, 23, 59, 5);
    clockWidget.Create(20, 120, wallpaper);
    // The marker sits two pixels inside the clock's corner at (20, 120), so redrawing the clock's
    // background covers it.
    Paint(22, 122, kMarker);

    fakeNow = At(2023, 12, 31, 23, 59, 58);
    // 53 seconds have passed within the same minute, so the marker has to survive.
    clockWidget.Refresh();
    EXPECT_TRUE(ShowsColor(22, 122, kMarker));

    // Past midnight the date line is read again too.
    fakeNow = At(2024, 1, 1, 0, 0, 1);
    clockWidget.Refresh();
    // The background's colour is back over the marker, which shows that the whole clock was drawn
    // again and not just its text.
    EXPECT_TRUE(ShowsColor(22, 122, kClockColor));
    EXPECT_TRUE(ShowsText(clockWidget.timeText, clockWidget.bigFont, "00:00"));
    EXPECT_TRUE(ShowsText(clockWidget.dateText, clockWidget.smallFont, "1 Jan 2024"));
}

// The wall clock set by whole days keeps the time of day: the new date is
// drawn at the next refresh all the same.
TEST_F(TextTest, ClockShowsADateSetAtTheSameTimeOfDay) {
    struct Case {
        time_t setTo;
        const char* dateLine;
    };
    const Case cases[] = {
        {At(2024, 5, 18, 9, 41, 30), "18 May 2024"},
        {At(2023, 5, 17, 9, 41, 30), "17 May 2023"},
        {At(2024, 4, 17, 9, 41, 30), "17 Apr 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateLine);
        // Every row starts at 09:41 on 17 May 2024 and jumps to another 09:41. Comparing hour and
        // minute alone would miss all three jumps, and comparing the day of the month as well
        // would still miss the changed year and the changed month.
        fakeNow = At(2024, 5, 17, 9, 41, 5);
        clockWidget.Create(20, 120, wallpaper);
        fakeNow = c.setTo;
        clockWidget.Refresh();
        EXPECT_TRUE(ShowsText(clockWidget.timeText, clockWidget.bigFont, "09:41"));
        EXPECT_TRUE(ShowsText(clockWidget.dateText, clockWidget.smallFont, c.dateLine));
        clockWidget.Reset();
    }
}

// The screen's rows top .. bottom - 1, as bytes.
std::string ScreenRows(int top, int bottom) {
    SDL_Surface* screen = ScreenSurface.screen;
    const char* pixels = static_cast<const char*>(screen->pixels);
    // The length is passed explicitly because pixel bytes can be zero, which would end a C string
    // early.
    return std::string(pixels + static_cast<size_t>(top) * screen->pitch,
                       static_cast<size_t>(bottom - top) * screen->pitch);
}

TEST_F(TextTest, ClockStandInIsRedrawnEveryMinute) {
    // Each new minute is drawn on the stand-in afresh, not over the last.
    WriteTheme(FixtureTheme(), "wdg_clock/bg.png");
    fakeNow = At(2024, 5, 17, 9, 41, 50);
    clockWidget.Create(0, 120, wallpaper);
    fakeNow = At(2024, 5, 17, 9, 42, 0);
    // The refresh has to leave the same screen as a clock created at 09:42 on fresh wallpaper. Any
    // trace of 09:41 left under the new digits would make the two differ.
    clockWidget.Refresh();
    const std::string afterMinute = ScreenRows(0, kScreenHeight);
    clockWidget.Reset();
    // Without this the second clock would be drawn over the first one's pixels, and the comparison
    // would prove nothing.
    ScreenSurface.BlitTopLeft(wallpaper, ScreenSurface.screen);
    clockWidget.Create(0, 120, wallpaper);
    // The strings are compared inside EXPECT_TRUE so that a failure does not print the whole
    // screen as raw bytes.
    EXPECT_TRUE(afterMinute == ScreenRows(0, kScreenHeight));
}

TEST_F(TextTest, LargeFontsKeepTheTextInsideItsWidget) {
    // The fixture's clock is 80 rows and the panel 60; at 40 points the date
    // (from row 47) and the status line (from StatusY 42) reach below them.
    Write(keys::FontSmall, 40);
    CreateWidgets(20, 120);
    infoPanel.ShowHide(1);
    // The row checked below is the panel's first outer row only if the panel is fully down at y 0.
    ASSERT_EQ(infoPanel.y, 0);
    // Every second column is sampled in row 60, just below the panel, and in row 200, just below
    // the clock.
    for (int x = 0; x < kScreenWidth; x += 2) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(ShowsColor(x, kInfoH, kWallpaperColor));
        // The clock's left edge is at x 20, so there is nothing of it above the columns before
        // that.
        if (x < 20) continue;
        EXPECT_TRUE(ShowsColor(x, 120 + kClockH, kWallpaperColor));
    }
}

TEST_F(TextTest, TheTimeLineStaysAboveTheDateLine) {
    // The date's rows look the same whatever the size of the time above it.
    std::string dateRows[2];
    // One size is small and the other is taller than the space above the date, so an unlimited
    // time line would run into the date's rows. Both clocks read the same unchanged fakeNow, so
    // the date itself is equal.
    const int bigSizes[2] = {20, 90};
    for (int i = 0; i < 2; ++i) {
        Write(keys::FontBig, bigSizes[i]);
        ScreenSurface.BlitTopLeft(wallpaper, ScreenSurface.screen);
        clockWidget.Create(20, 120, wallpaper);
        ASSERT_NE(clockWidget.timeText, nullptr);
        // The strip runs from the date's first row to the clock's last one, over the full screen
        // width.
        dateRows[i] = ScreenRows(120 + theme::kClockDateOffset, 120 + kClockH);
        clockWidget.Reset();
    }
    EXPECT_TRUE(dateRows[0] == dateRows[1]);
}

TEST_F(TextTest, ClockFollowsADateThatJumpsByWholeMonths) {
    fakeNow = At(2024, 3, 5, 10, 0);
    clockWidget.Create(20, 120, wallpaper);
    // The day of the month stays 5 while first the month and then the year changes. The minute
    // moves on too, so the clock redraws in any case, and what is tested is that the date is not
    // taken for unchanged.
    fakeNow = At(2024, 4, 5, 10, 1);
    clockWidget.Refresh();
    EXPECT_TRUE(ShowsText(clockWidget.dateText, clockWidget.smallFont, "5 Apr 2024"));
    fakeNow = At(2025, 4, 5, 10, 2);
    clockWidget.Refresh();
    EXPECT_TRUE(ShowsText(clockWidget.dateText, clockWidget.smallFont, "5 Apr 2025"));
}

class StatusTest : public TextTest {
protected:
    // This is the path that the base SetUp puts in VORLA_USB_STATUS, so the panel reads what
    // WriteStatus writes.
    std::string StatusFile() const { return dir.file("usbd-switch"); }
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the panel looks at it.
    void WriteStatus(const std::string& text) { std::ofstream(StatusFile()) << text; }
    // Builds the content of a status file: the mode on the first line and the charging flag on the
    // fourth. The address and cable lines between them are fixed, since the tests vary neither.
    static std::string Status(const std::string& mode, int charging) {
        return mode + "\nIP=0.0.0.0\nCABLE=1\nCHARGING=" + std::to_string(charging) + "\n";
    }
};

TEST_F(StatusTest, StatusLineFollowsTheUsbStatus) {
    struct Case {
        const char* what;
        bool fileExists;
        std::string content;
        std::string line;
    };
    // A connection's mode wins over charging, which is named only with MotNone. An unknown mode is
    // shown by its own name, while an overlong mode or a file that ends too early counts as no
    // status.
    const Case cases[] = {
        {"no status file", false, "", "Phone Locked"},
        {"no connection", true, Status("MotNone", 0), "Phone Locked"},
        {"charging", true, Status("MotNone", 1), "CHARGING"},
        {"network while charging", true, Status("MotNet", 1), "USB Connection: Network"},
        {"webcam", true, Status("MotCdc", 0), "USB Connection: WebCam"},
        {"modem", true, Status("MotACM", 0), "USB Connection: Modem"},
        {"storage", true, Status("MotMas", 1), "USB Connection: Storage"},
        {"product support", true, Status("MotPst", 0), "USB Connection: Product Support"},
        {"unknown mode", true, Status("MotXyz", 0), "USB Connection: MotXyz"},
        {"longest mode", true, Status("MotABCDEFGHIJKLMNOP", 0),
         "USB Connection: MotABCDEFGHIJKLMNOP"},
        {"overlong mode", true, Status(std::string(60, 'M'), 0), "Phone Locked"},
        {"two lines only", true, "MotMas\nIP=0.0.0.0\n", "Phone Locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the row before must go, or a row that wants none would read it.
        std::remove(StatusFile().c_str());
        if (c.fileExists) WriteStatus(c.content);
        infoPanel.Create(wallpaper);
        EXPECT_EQ(std::string(infoPanel.statusText), c.line);
        // A line wider than the panel is shown cut at the right with "...".
        ASSERT_NE(infoPanel.statusSurface, nullptr);
        EXPECT_LE(infoPanel.statusSurface->w, infoPanel.Width());
        bool shown = ShowsText(infoPanel.statusSurface, infoPanel.font, c.line);
        // Looks for a cut version that matches, from the longest down. For CHARGING it tries
        // CHARGIN..., then CHARGI..., and at last the dots alone. The count is tested before it is
        // lowered, so the body never sees a wrapped value.
        for (size_t kept = c.line.size(); !shown && kept-- > 0;)
            shown =
                ShowsText(infoPanel.statusSurface, infoPanel.font, c.line.substr(0, kept) + "...");
        EXPECT_TRUE(shown);
        // The line is centred on the fixture's 240-wide panel with the half pixel dropped: a width
        // of 101 gives x 69.
        EXPECT_EQ(infoPanel.statusX, (240 - infoPanel.statusSurface->w) / 2);
        infoPanel.Reset();
    }
}

TEST_F(StatusTest, AStatusLineWiderThanThePanelIsCutWithAnEllipsis) {
    WriteStatus(Status("MotPst", 0));
    config.writeEntry("FONT", "Small", 24);
    infoPanel.Create(wallpaper);
    ASSERT_EQ(std::string(infoPanel.statusText), "USB Connection: Product Support");
    int fullWidth = 0, h = 0;
    TTF_SizeText(ScreenSurface.FontFace(infoPanel.font), infoPanel.statusText, &fullWidth, &h);
    ASSERT_GT(fullWidth, infoPanel.Width()) << "the line must be too wide for this test";
    ASSERT_NE(infoPanel.statusSurface, nullptr);
    EXPECT_LE(infoPanel.statusSurface->w, infoPanel.Width());
    EXPECT_GE(infoPanel.statusX, 0);
    EXPECT_FALSE(ShowsText(infoPanel.statusSurface, infoPanel.font, infoPanel.statusText));
    infoPanel.Reset();
}

TEST_F(StatusTest, SameStatusDrawsNothingNewStatusRedrawsThePanel) {
    clockWidget.Create(20, 120, wallpaper);
    infoPanel.Create(wallpaper);
    Paint(2, 2, kMarker);

    infoPanel.UpdateStatus();
    // The text is still the one Create drew, so the marker is left alone.
    EXPECT_TRUE(ShowsColor(2, 2, kMarker));

    // Until now there was no status file, so writing one changes the line from "Phone Locked" to
    // the charging text.
    WriteStatus(Status("MotNone", 1));
    infoPanel.UpdateStatus();
    EXPECT_EQ(std::string(infoPanel.statusText), "CHARGING");
    EXPECT_TRUE(ShowsColor(2, 2, kInfoColor));
}

}  // namespace
