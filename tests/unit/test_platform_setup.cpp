// The host's phone backlight level, the theme table, the USB status path,
// and the string and date classes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <ctime>

#include "platform.h"
#include "test_files.h"

using test_files::ScopedEnv;
using test_files::TempDir;
using test_files::WriteFile;

namespace {

// Checks that the backlight level, theme lookups and USB status path follow their environment
// variables and fall back when these are unset, then checks the text, month names and local time
// that QString, QDate and QTime give. Each theme lookup goes through LookUp(), which builds a new
// manager, so a test sets its variable before it looks anything up. The time test steers a
// process-wide time source through fixedTime, and removes it before reading the system clock.
const char kPhoneTheme[] = "/ezx_user/download/appwrite/setup/ezx_theme.cfg";

struct Lookup {
    int result;
    QString value;
};

// The default "none" lets a missing key (-1 and "none") be told from a key whose value is empty (0
// and "").
Lookup LookUp(const char* table, const char* key) {
    SETUP_SET_Manager manager(kPhoneTheme, false);
    Lookup lookup{0, QString()};
    lookup.result = manager.getSettingInfo(table, key, lookup.value, "none", true);
    return lookup;
}

}  // namespace

// The whole text must be a number from 0 to 100, or the level is 100. Zero is a level and not a
// failed read, and "12x" is refused rather than read as 12.
TEST(PlatformSetup, BacklightValueComesFromTheEnvironmentWhenItIsALevel) {
    const struct {
        const char* env;
        int expected;
    } cases[] = {
        {nullptr, 100}, {"42", 42},   {"5", 5},     {"0", 0},    {"100", 100},
        {"", 100},      {"abc", 100}, {"101", 100}, {"-5", 100}, {"99999999999", 100},
        {"12x", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        ScopedEnv backlight("VORLA_BACKLIGHT", c.env);
        EXPECT_EQ(devices::phoneBacklight(), c.expected);
    }
}

TEST(PlatformSetup, ThemeSettingsComeFromTheNamedThemeFile) {
    TempDir dir;
    // The same key stands first in another table, so a lookup that ignored the table name would
    // return wrong.png.
    WriteFile(dir.file("theme.cfg"),
              "[OTHER]\nWallPaper = wrong.png\n[THEME_CONFIG_TABLE]\nWallPaper = "
              "/themes/blue.png\nEmpty =\n");
    ScopedEnv theme("VORLA_THEME_CONFIG", dir.file("theme.cfg"));
    const struct {
        const char* table;
        const char* key;
        int result;
        const char* value;
    } cases[] = {
        {"THEME_CONFIG_TABLE", "WallPaper", 0, "/themes/blue.png"},
        {"THEME_CONFIG_TABLE", "Empty", 0, ""},
        {"THEME_CONFIG_TABLE", "Ringtone", -1, "none"},
        {"NO_TABLE", "WallPaper", -1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "/" + c.key);
        const Lookup lookup = LookUp(c.table, c.key);
        EXPECT_EQ(lookup.result, c.result);
        EXPECT_STREQ(lookup.value.latin1(), c.value);
    }
}

TEST(PlatformSetup, RelativeOrMissingThemeFileNames) {
    TempDir dir;
    WriteFile(dir.file("theme.cfg"), "[THEME_CONFIG_TABLE]\nWallPaper = here.png\n");
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    {
        ScopedEnv relative("VORLA_THEME_CONFIG", "theme.cfg");
        EXPECT_STREQ(LookUp("THEME_CONFIG_TABLE", "WallPaper").value.latin1(), "here.png");
    }
    {
        // Naming an absent file does not bring in the host's own table, which would answer 0 and
        // data/wallpaper.png.
        ScopedEnv missing("VORLA_THEME_CONFIG", "absent.cfg");
        const Lookup lookup = LookUp("THEME_CONFIG_TABLE", "WallPaper");
        EXPECT_EQ(lookup.result, -1);
        EXPECT_STREQ(lookup.value.latin1(), "none");
    }
    // The working directory belongs to the whole process, so it is put back before dir removes the
    // scratch directory.
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
}

TEST(PlatformSetup, WithoutAThemeFileTheHostTableNamesTheThemesWallpaper) {
    if (access(kPhoneTheme, F_OK) == 0) GTEST_SKIP() << "this machine has the phone's theme file";
    ScopedEnv theme("VORLA_THEME_CONFIG", nullptr);
    const Lookup wallpaper = LookUp("THEME_CONFIG_TABLE", "WallPaper");
    EXPECT_EQ(wallpaper.result, 0);
    EXPECT_STREQ(wallpaper.value.latin1(), "data/wallpaper.png");
    const Lookup other = LookUp("THEME_CONFIG_TABLE", "Ringtone");
    EXPECT_EQ(other.result, -1);
    EXPECT_STREQ(other.value.latin1(), "none");
}

TEST(PlatformSetup, UsbStatusPathCanBeReplaced) {
    {
        ScopedEnv unset("VORLA_USB_STATUS", nullptr);
        EXPECT_STREQ(devices::usbStatusPath(), "/proc/usbd-switch");
    }
    {
        ScopedEnv empty("VORLA_USB_STATUS", "");
        EXPECT_STREQ(devices::usbStatusPath(), "/proc/usbd-switch");
    }
    ScopedEnv own("VORLA_USB_STATUS", "/tmp/usb-status");
    EXPECT_STREQ(devices::usbStatusPath(), "/tmp/usb-status");
}

TEST(PlatformQt, StringsKeepTheirText) {
    const QString none;
    const QString fromNull(static_cast<const char*>(nullptr));
    const QString text(std::string("Storage"));
    // EXPECT_STREQ tells a null pointer from an empty string, so latin1() must return a real
    // pointer here.
    EXPECT_STREQ(none.latin1(), "");
    EXPECT_STREQ(fromNull.latin1(), "");
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_STREQ(text.latin1(), "Storage");
    EXPECT_EQ(text.length(), 7);
    EXPECT_TRUE(text == QString("Storage"));
    // A comparison that stopped at the shorter length would call these two equal.
    EXPECT_TRUE(text != QString("Storag"));
}

TEST(PlatformQt, MonthNamesAreShortEnglishNames) {
    const char* const expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_STREQ(QDate::monthName(month).latin1(), expected[month - 1]) << month;
    }
    for (int month : {0, 13, -1, 1000, INT_MIN}) {
        EXPECT_STREQ(QDate::monthName(month).latin1(), "") << month;
    }
}

namespace {
time_t fixedTime = 0;
time_t FixedTime() {
    return fixedTime;
}
}  // namespace

TEST(PlatformQt, TimeAndDateComeFromTheTimeSourceInLocalTime) {
    ScopedEnv utc("TZ", "UTC");
    // A change of TZ is sure to reach the C library's local time once tzset() has run.
    tzset();
    // The second and third cases lie on either side of the midnight that begins 29 February 2000;
    // 2147483647 is the largest signed 32-bit value.
    const struct {
        time_t when;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {0, 1970, 1, 1, 0, 0, 0},
        {951782399, 2000, 2, 28, 23, 59, 59},
        {951782400 + 7 * 60, 2000, 2, 29, 0, 7, 0},
        {1700000000, 2023, 11, 14, 22, 13, 20},
        {2147483647, 2038, 1, 19, 3, 14, 7},
        {4102444800LL, 2100, 1, 1, 0, 0, 0},  // past the end of a 32-bit time_t
    };
    host::setTimeSource(FixedTime);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<long long>(c.when));
        fixedTime = c.when;
        const QTime time = QTime::currentTime();
        const QDate date = QDate::currentDate();
        EXPECT_EQ(date.year(), c.year);
        EXPECT_EQ(date.month(), c.month);
        EXPECT_EQ(date.day(), c.day);
        EXPECT_EQ(time.hour(), c.hour);
        EXPECT_EQ(time.minute(), c.minute);
        EXPECT_EQ(time.second(), c.second);
    }
    {
        ScopedEnv otherZone("TZ", "UTC-3");  // three hours east of UTC
        tzset();
        // This is 22:13:20 on the 14th in UTC; three hours more give 01:13:20 on the 15th, so hour
        // and day both change.
        fixedTime = 1700000000;
        EXPECT_EQ(QTime::currentTime().hour(), 1);
        EXPECT_EQ(QDate::currentDate().day(), 15);
    }
    // TZ is UTC again once otherZone is gone, but the C library must be told.
    tzset();

    // Without a source the system clock is read again.
    host::setTimeSource(nullptr);
    // Reading the clock on both sides of currentDate() keeps the check true when the year turns
    // during the test. UTC is still in force, so gmtime_r() gives matching years.
    const time_t before = time(nullptr);
    const QDate date = QDate::currentDate();
    const time_t after = time(nullptr);
    std::tm low{}, high{};
    gmtime_r(&before, &low);
    gmtime_r(&after, &high);
    EXPECT_GE(date.year(), low.tm_year + 1900);
    EXPECT_LE(date.year(), high.tm_year + 1900);
}
