// Values that the monkey and the fuzzers found the program mishandling: each
// test keeps one of those faults from coming back.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app.h"
#include "test_files.h"
#include "test_settings_support.h"
#include "widget_rules.h"

namespace {
using settings_test::ScreenTest;

std::string FontPath() {
    char path[256];
    Read(keys::FontPath, path, sizeof path);
    return path;
}

class HugeFontSize : public ScreenTest, public ::testing::WithParamInterface<int> {};

// A font size typed on the settings page (up to INT_MAX) made the page render
// its rows at that size: gigabytes of text surfaces. The list's font is held
// to the widgets' limit.
TEST_P(HugeFontSize, SettingsListFontIsNoLargerThanTheWidgetsLimit) {
    settings_test::clearConfiguration();
    Write(keys::FontSmall, GetParam());
    TTF_Font* largest = TTF_OpenFont(FontPath().c_str(), kMaxFontPoints);
    ASSERT_NE(largest, nullptr) << "the default font is needed: " << FontPath();

    SDL_Surface* backdrop = SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 320, 32, 0, 0, 0, 0);
    {
        SettingsList list;
        list.init(backdrop, settings_test::kListX, settings_test::kListY, settings_test::kListWidth,
                  theme::kSettingsListBottom - settings_test::kListY);
        ASSERT_NE(list.font, nullptr);
        EXPECT_EQ(TTF_FontHeight(ScreenSurface.FontFace(list.font)), TTF_FontHeight(largest));
    }
    SDL_FreeSurface(backdrop);
    TTF_CloseFont(largest);
    settings_test::clearConfiguration();
}

INSTANTIATE_TEST_SUITE_P(TypedSizes, HugeFontSize,
                         ::testing::Values(kMaxFontPoints + 1, 7726, 16614870, INT_MAX));

// A text value with blanks around it was written as it was but read back
// trimmed, while the write reported success. Such a value is refused and
// the file stays as it was; other values still round-trip.
TEST(ConfigurationRoundTrip, ValueThatWouldReadBackDifferentlyIsRefused) {
    settings_test::clearConfiguration();
    ASSERT_TRUE(config.writeEntry("FONT", "Path", QString("/fonts/a.ttf")));
    const auto before = test_files::ReadFile(config.filePath());
    for (const char* value : {" /fonts/b.ttf", "/fonts/b.ttf ", "\t/fonts/b.ttf", " "}) {
        SCOPED_TRACE(std::string("value '") + value + "'");
        EXPECT_FALSE(config.writeEntry("FONT", "Path", QString(value)));
        EXPECT_EQ(test_files::ReadFile(config.filePath()), before);
    }
    for (const char* value : {"/fonts/b c.ttf", "", "x"}) {
        SCOPED_TRACE(std::string("value '") + value + "'");
        ASSERT_TRUE(config.writeEntry("FONT", "Path", QString(value)));
        config.reload();
        EXPECT_STREQ(config.readEntry("FONT", "Path", "default").latin1(), value);
    }
    settings_test::clearConfiguration();
}
}  // namespace

namespace {
class HugeFadeTime : public ScreenTest, public ::testing::WithParamInterface<int> {};

// SCREEN / FadeTime set to a huge number held the program inside one fade
// for weeks: no event was read, the display stayed half lit. A fade is now
// at most 2 s long: eleven levels 200 ms apart (2.2 s), plus the half-second
// pause on going dark.
TEST_P(HugeFadeTime, GoingDarkAndWakingEndInSeconds) {
    settings_test::clearConfiguration();
    Write(keys::FadeTime, GetParam());
    const Uint32 start = fake_clock::now();
    app.sleep();
    EXPECT_EQ(app.lit, 0);
    EXPECT_LE(fake_clock::now() - start, 2200u + 500u);
    const Uint32 woken = fake_clock::now();
    app.wake();
    EXPECT_EQ(app.lit, 1);
    EXPECT_LE(fake_clock::now() - woken, 2200u);
    settings_test::clearConfiguration();
}

INSTANTIATE_TEST_SUITE_P(FadeTimes, HugeFadeTime, ::testing::Values(2001, 100000, INT_MAX));
}  // namespace
