/*
 * Checks how configuration values are read and written through typed keys: the defaults when an
 * entry is absent, a round trip through memory and file, and the readers that correct a value out
 * of range. The tests share the one global config, so the fixture removes its file and reloads
 * before and after each of them. Values go in with Write or config.writeEntry and come out through
 * Read or a correcting reader; for ReadWithin and ReadLightUpKey the stored value is checked to
 * stay as it was.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "config_keys.h"
#include "globals.h"

namespace {

// Each test starts from an empty configuration file.
class CoreConfigKeysTest : public ::testing::Test {
protected:
    void SetUp() override { ClearConfig(); }
    void TearDown() override { ClearConfig(); }
    // The file is removed before the reload; the other way round the old values would stay in
    // memory. A file that is already gone does no harm, as the result of remove is not used.
    static void ClearConfig() {
        std::remove(config.filePath().c_str());
        config.reload();
    }
};

// Group and name are spelled out a second time beside the key, so that a key renamed or moved to
// another group fails even while its default still matches.
struct IntDefault {
    const IntKey& key;
    const char* group;
    const char* name;
    int def;
};

TEST_F(CoreConfigKeysTest, MissingFileGivesEveryIntegerDefault) {
    const IntDefault table[] = {
        {keys::LightUpKey, "SCREEN", "LightUpKey", 13},
        {keys::LCDOffSeconds, "SCREEN", "LCDOffSeconds", 30},
        {keys::FadeTime, "SCREEN", "FadeTime", 200},
        {keys::FadeSteps, "SCREEN", "FadeSteps", 10},
        {keys::ScreenMaxFPS, "FPS", "ScreenMaxFPS", 55},
        {keys::LightTime, "FPS", "LightTime", 5},
        {keys::SlideSpeed, "SETTINGS", "SlideSpeed", 25},
        {keys::ClockX, "WDG_CLOCK", "X", 0},
        {keys::ClockY, "WDG_CLOCK", "Y", 120},
        {keys::InfoStatusY, "WDG_INFO", "StatusY", 42},
        {keys::InfoButtonY, "WDG_INFO", "ButtonY", 2},
        {keys::InfoMinVisible, "WDG_INFO", "MinVisible", 24},
        {keys::ArrowX, "WDG_UNLOCK", "ArrowX", 20},
        {keys::ArrowY, "WDG_UNLOCK", "ArrowY", 17},
        {keys::ArrowRetSpeed, "WDG_UNLOCK", "ArrowRetSpeed", 8},
        {keys::UnlockMinVisible, "WDG_UNLOCK", "MinVisible", 15},
        {keys::ArrowXMax, "FONT", "ArrowXMax", 220},
        {keys::FontSmall, "FONT", "Small", 16},
        {keys::FontNormal, "FONT", "Normal", 20},
        {keys::FontBig, "FONT", "Big", 47},
        {keys::ColorR, "FONT", "Color_R", 255},
        {keys::ColorG, "FONT", "Color_G", 255},
        {keys::ColorB, "FONT", "Color_B", 255},
    };
    for (const IntDefault& row : table) {
        SCOPED_TRACE(std::string(row.group) + "/" + row.name);
        EXPECT_STREQ(row.key.group, row.group);
        EXPECT_STREQ(row.key.key, row.name);
        EXPECT_EQ(Read(row.key), row.def);
    }
}

TEST_F(CoreConfigKeysTest, MissingFileGivesBoolAndTextDefaults) {
    EXPECT_TRUE(Read(keys::EnableFade));
    EXPECT_TRUE(Read(keys::LimitFPS));
    EXPECT_FALSE(Read(keys::InfoStartupVisible));
    EXPECT_FALSE(Read(keys::UnlockStartupVisible));
    EXPECT_STREQ(keys::InfoStartupVisible.group, "WDG_INFO");
    EXPECT_STREQ(keys::UnlockStartupVisible.group, "WDG_UNLOCK");

    char path[256];
    EXPECT_STREQ(Read(keys::FontPath, path, sizeof path), platform::kDefaultFontPath);
    EXPECT_STREQ(keys::FontPath.group, "FONT");
    EXPECT_STREQ(keys::FontPath.key, "Path");

    TextColor color = ReadTextColor();
    EXPECT_EQ(color.r, 255);
    EXPECT_EQ(color.g, 255);
    EXPECT_EQ(color.b, 255);
}

TEST_F(CoreConfigKeysTest, WrittenValuesAreReadBack) {
    // None of these values is the key's default (ClockX 0, ClockY 120, EnableFade true), so a lost
    // write cannot pass.
    Write(keys::ClockX, 37);
    Write(keys::ClockY, -4);
    Write(keys::EnableFade, false);
    EXPECT_EQ(Read(keys::ClockX), 37);
    EXPECT_EQ(Read(keys::ClockY), -4);
    EXPECT_FALSE(Read(keys::EnableFade));

    config.reload();  // and they are in the file, not only in memory
    EXPECT_EQ(Read(keys::ClockX), 37);
    EXPECT_FALSE(Read(keys::EnableFade));
}

TEST_F(CoreConfigKeysTest, ReadAtLeastReplacesUnusableValuesByTheDefault) {
    // A value below the minimum gives the key's default, 25, and is not raised to the minimum:
    // stored 0 with minimum 1 reads as 25, stored 1 as 1.
    struct Case {
        int stored;
        int minimum;
        int expected;
    } cases[] = {
        {0, 1, 25}, {-3, 1, 25}, {1, 1, 1}, {40, 1, 40}, {-1, 0, 25}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Write(keys::SlideSpeed, c.stored);
        EXPECT_EQ(ReadAtLeast(keys::SlideSpeed, c.minimum), c.expected);
    }
}

TEST_F(CoreConfigKeysTest, ReadWithinHoldsTheValueToItsLimitsAndLeavesTheFileAsItIs) {
    // The nearest limit is taken here, not the default: 11 in 1..10 gives 10. With the crossed
    // limits 10..1 the stored 5 gives 10, the value passed as lowest.
    struct Case {
        int stored, lowest, highest, expected;
    };
    // Limits that cross give the lower one.
    const Case cases[] = {
        {5, 1, 10, 5},   {1, 1, 10, 1},        {10, 1, 10, 10},     {0, 1, 10, 1},  {11, 1, 10, 10},
        {-7, -5, 5, -5}, {INT_MAX, 1, 10, 10}, {INT_MIN, 1, 10, 1}, {5, 10, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " in " << c.lowest << ".." << c.highest);
        Write(keys::UnlockMinVisible, c.stored);
        EXPECT_EQ(ReadWithin(keys::UnlockMinVisible, c.lowest, c.highest), c.expected);
        EXPECT_EQ(Read(keys::UnlockMinVisible), c.stored);
    }
}

// On the host every key symbol SDL has can be sent; any other value would
// leave a dark screen that no key wakes, so the OK key takes its place.
TEST_F(CoreConfigKeysTest, ALightUpKeyThatNoKeySendsReadsAsTheOkKey) {
    struct Case {
        int stored, expected;
    } cases[] = {
        {13, 13},        {SDLK_SPACE, SDLK_SPACE},
        {1, 1},          {SDLK_LAST - 1, SDLK_LAST - 1},
        {0, 13},         {-1, 13},
        {SDLK_LAST, 13}, {1000, 13},
        {INT_MAX, 13},   {INT_MIN, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Write(keys::LightUpKey, c.stored);
        EXPECT_EQ(ReadLightUpKey(), c.expected);
        // Applies the same rule to a number handed in, so both must agree in each case.
        EXPECT_EQ(LightUpKeyInEffect(c.stored), c.expected);
        EXPECT_EQ(Read(keys::LightUpKey), c.stored);
    }
    ClearConfig();
    EXPECT_EQ(ReadLightUpKey(), 13);
}

TEST_F(CoreConfigKeysTest, TextValueIsCutToTheBuffer) {
    ASSERT_TRUE(config.writeEntry("FONT", "Path", QString("/fonts/a-rather-long-name.ttf")));
    // Eight bytes hold seven characters and the terminating zero, and "/fonts/" is exactly seven
    // long.
    char small[8];
    // Filled with x so that a missing terminating zero shows instead of being hidden by a zero
    // already there.
    std::memset(small, 'x', sizeof small);
    EXPECT_STREQ(Read(keys::FontPath, small, sizeof small), "/fonts/");
}

}  // namespace
