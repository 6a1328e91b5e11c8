// Setting rows: reading typed numbers, key names, label shortening, the
// value lines, what a tap does, and choosing a key by pressing it.
#include <climits>
#include <cstring>
#include <string>

#include "app.h"
#include "setting_item.h"
#include "test_files.h"
#include "test_settings_support.h"

using namespace settings_test;

namespace {

// Exercises setting rows from their number and key-name helpers up to a tap and a key capture that
// waits for events. Rows render their text with the list's font, so the tests load a font and set
// the list's width first, then compare the width of the rendered surface with the measured width
// of the expected text. SettingsItemTest supplies the list and the measuring; SettingsCaptureTest
// adds a backdrop for lists filled by init(). Capture tests schedule their events on the fake
// clock before starting the capture, which returns when one of them ends it.
struct NumberCase {
    const char* text;
    int value;
};

// Characters that are not digits are dropped, even between digits, so "4a2" gives 42 and the sign
// of "-5" is lost. Values past INT_MAX stop there. The limit is on the value and not on the
// length, as the long run of zeros before 42 shows.
TEST(SettingsParseNumber, ReadsTheDigitsAndSkipsEverythingElse) {
    // The last text is split in two because a hex escape takes in every hex digit after it:
    // unsplit, the 5 would become part of \x80.
    const NumberCase cases[] = {
        {"042", 42},
        {"4a2", 42},
        {"-5", 5},
        {"", 0},
        {"7", 7},
        {"007", 7},
        {"1 2 3", 123},
        {"abc", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"0000000000000000000000000042", 42},
        {"1000000000000000000000000000", INT_MAX},
        {"\xff\x80"
         "5",
         5},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(SettingItem::parseNumber(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(SettingItem::parseNumber(nullptr), 0);
}

TEST(SettingsParseNumber, OnlyTheTenDigitsAreDigits) {
    // This range includes the bytes from 0x80 up, which are negative where char is signed.
    for (int c = -128; c < 128; ++c) {
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(SettingItem::isDigit(static_cast<char>(c)), digit) << c;
    }
}

struct KeyNameCase {
    int code;
    const char* name;
};

// Codes just past the named ranges, such as 115 and 277, must come out in decimal. Left and Right
// stand in opposite order in the two groups: 105 and 106 are Left and Right with Mod, but 275 is
// Right and 276 Left. The longest text, "Mod + Previous", takes 15 bytes with its terminator.
TEST(SettingsKeyName, NamesThePhoneKeysAndGivesOtherCodesInDecimal) {
    const KeyNameCase cases[] = {
        {13, "OK"},
        {19, "Camera"},
        {27, "Hang"},
        {32, "Call"},
        {43, "Vol+"},
        {45, "Vol-"},
        {97, "Mod + Hang"},
        {98, "Mod + OK"},
        {99, "Mod + Vol+"},
        {100, "Mod + Vol-"},
        {101, "Mod + Camera"},
        {102, "Mod + Call"},
        {103, "Mod + Up"},
        {104, "Mod + Down"},
        {105, "Mod + Left"},
        {106, "Mod + Right"},
        {107, "Mod + Previous"},
        {108, "Mod + Pause"},
        {109, "Mod + Forward"},
        {110, "Mod + Browser"},
        {111, "Previous"},
        {112, "Pause"},
        {113, "Forward"},
        {114, "Browser"},
        {273, "Up"},
        {274, "Down"},
        {275, "Right"},
        {276, "Left"},
        {0, "0"},
        {48, "48"},
        {115, "115"},
        {277, "277"},
        {-1, "-1"},
        {INT_MIN, "-2147483648"},
        {INT_MAX, "2147483647"},
    };
    for (const KeyNameCase& c : cases) {
        char buffer[32];
        std::memset(buffer, 'Z', sizeof buffer);
        keyName(c.code, buffer);
        EXPECT_STREQ(buffer, c.name) << c.code;
        // The name stays within the 16 bytes the caller provides.
        for (size_t i = 16; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'Z') << c.code;
    }
}

// Rows rendered with the host's font.
class SettingsItemTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clearConfiguration();
        Read(keys::FontPath, fontPath, sizeof fontPath);
    }
    void TearDown() override {
        ScreenSurface.CloseFont(list.font);
        list.font = nullptr;
        for (auto& item : list.items)
            item.kind = SettingKind::EmptySlot;
        clearConfiguration();
        ScreenTest::TearDown();
    }
    void useFont(int size) {
        ScreenSurface.CloseFont(list.font);
        list.font = ScreenSurface.LoadFont(fontPath, size);
        ASSERT_NE(list.font, nullptr) << fontPath;
    }
    int textWidth(const std::string& text) {
        int w = 0, h = 0;
        TTF_SizeText(ScreenSurface.FontFace(list.font), text.c_str(), &w, &h);
        return w;
    }
    // What a label of the given width limit shows: the whole label (cut to
    // the 39 characters of the working copy) when it fits, else the longest
    // beginning, at most four characters shorter, that fits with "..." after
    // it; "..." alone when nothing fits.
    std::string fittedLabel(const std::string& label, int maxWidth) {
        std::string working = label.substr(0, 39);
        if (textWidth(working) <= maxWidth || working.size() < 4) return working;
        for (int keep = static_cast<int>(working.size()) - 4; keep >= 0; --keep) {
            std::string shown = working.substr(0, static_cast<size_t>(keep)) + "...";
            if (textWidth(shown) <= maxWidth) return shown;
        }
        return "...";
    }
    SettingsList list;
    char fontPath[256] = {};
};

struct LabelCase {
    const char* name;
    std::string label;
    int listWidth;
    int fontSize;
};

TEST_F(SettingsItemTest, LabelsTooWideEndInDotsAndTheStoredLabelStaysWhole) {
    // The limit is the list width less 10. A width of 12 leaves 2 pixels, where the dots are shown
    // even if they are wider; a width of 5 leaves -5, yet "YES" stays whole because texts under
    // four characters are not cut. The 60 letters fit easily in 1990 pixels, so they show as 39
    // without dots.
    const LabelCase cases[] = {
        {"fits", "Font Size: Small", kListWidth, 16},
        {"one cut", "Show bottom panel at startup", 200, 16},
        {"several cuts", "Show bottom panel at startup", 120, 16},
        {"only dots left", "Show top panel at startup", 12, 16},
        {"huge font", "Enable brightness fade", kListWidth, 300},
        {"three letters too wide", "YES", 5, 16},
        {"longer than the working copy", std::string(60, 'i'), 2000, 8},
        {"longer than the stored label", std::string(600, 'W'), kListWidth, 16},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        useFont(c.fontSize);
        list.width = c.listWidth;
        SettingItem item;
        item.setLabel(&list, c.label.c_str());
        EXPECT_EQ(item.maxLabelWidth, c.listWidth - 10);
        // Just the size of the item's own array shortens the stored label; the dots belong to the
        // drawn copy.
        EXPECT_EQ(std::string(item.label), c.label.substr(0, sizeof item.label - 1));
        const std::string shown = fittedLabel(c.label, item.maxLabelWidth);
        ASSERT_NE(item.labelSurface, nullptr);
        EXPECT_EQ(item.labelSurface->w, textWidth(shown)) << "expected to show " << shown;
    }
}

TEST_F(SettingsItemTest, TheFirstCutKeepsAllButFourCharactersThenOneMoreGoesEachTime) {
    useFont(16);
    const std::string label = "Show bottom panel at startup";
    // For this label of 28 characters these are the first, second and fifth cuts.
    for (int keep : {24, 23, 20}) {
        SCOPED_TRACE(keep);
        const std::string shown = label.substr(0, static_cast<size_t>(keep)) + "...";
        // The added 10 is what setLabel() takes off again, so the limit equals the text's width
        // exactly and must count as fitting.
        list.width = textWidth(shown) + 10;  // just wide enough for this cut
        SettingItem item;
        item.setLabel(&list, label.c_str());
        ASSERT_NE(item.labelSurface, nullptr);
        EXPECT_EQ(item.labelSurface->w, textWidth(shown));
    }
}

TEST_F(SettingsItemTest, EachLabelCountsARowOfItsList) {
    useFont(16);
    list.width = kListWidth;
    // These rows are not in list.items, so the count can come only from making them.
    SettingItem first, second;
    first.makeYesNo(&list, "Enable brightness fade", true);
    second.makeNumber(&list, "Screen slide speed", 25);
    EXPECT_EQ(list.itemCount, 2);
    EXPECT_EQ(first.owner, &list);
    EXPECT_EQ(first.rowHeight, first.labelSurface->h + first.valueSurface->h);
}

struct ValueCase {
    SettingKind kind;
    int value;
    std::string shown;
};

TEST_F(SettingsItemTest, ValueLinesShowYesNoDecimalOrTheKeyName) {
    useFont(16);
    list.width = kListWidth;
    const ValueCase cases[] = {
        {SettingKind::Number, 25, "25"},
        {SettingKind::Number, 0, "0"},
        {SettingKind::Number, -5, "-5"},
        {SettingKind::Number, INT_MAX, "2147483647"},
        {SettingKind::Number, INT_MIN, "-2147483648"},
        {SettingKind::Key, 13, "OK"},
        {SettingKind::Key, 114, "Browser"},
        {SettingKind::Key, 48, "48"},
        {SettingKind::Key, 1, "1"},
        {SettingKind::Key, SDLK_LAST - 1, std::to_string(SDLK_LAST - 1)},
        // No key sends these: the row keeps them as stored but shows the
        // key that wakes the screen in their place.
        {SettingKind::Key, SDLK_LAST, "OK"},
        {SettingKind::Key, 1000, "OK"},
        {SettingKind::Key, -1, "OK"},
        {SettingKind::Key, INT_MAX, "OK"},
        {SettingKind::Key, INT_MIN, "OK"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.value);
        SettingItem item;
        if (c.kind == SettingKind::Number) {
            item.makeNumber(&list, "Number", c.value);
            EXPECT_EQ(item.number, c.value);
        } else {
            item.makeKey(&list, "Key", c.value);
            EXPECT_EQ(item.keyCode, c.value);
        }
        ASSERT_NE(item.valueSurface, nullptr);
        EXPECT_EQ(item.valueSurface->w, textWidth(c.shown.c_str()));
    }
    SettingItem flag;
    flag.makeYesNo(&list, "Flag", true);
    EXPECT_EQ(flag.valueSurface->w, textWidth("YES"));
    flag.setYesNo(false);
    EXPECT_FALSE(flag.yesNo);
    EXPECT_EQ(flag.valueSurface->w, textWidth("NO"));
}

TEST_F(SettingsItemTest, KeyValueZeroKeepsTheKeyAndShowsTheKeyThatWakes) {
    useFont(16);
    list.width = kListWidth;
    SettingItem item;
    item.makeKey(&list, "Light Up Key", SDLK_SPACE);
    item.setValue(0);
    EXPECT_EQ(item.keyCode, SDLK_SPACE);
    EXPECT_EQ(item.valueSurface->w, textWidth("OK"));
}

// The value is stored even though nothing can be rendered. Code that uses a row's surfaces must
// allow for null here.
TEST_F(SettingsItemTest, WithoutAFontRowsHaveNoTextAndNoHeight) {
    list.width = kListWidth;
    SettingItem item;
    item.makeNumber(&list, "Screen slide speed", 25);
    EXPECT_EQ(item.labelSurface, nullptr);
    EXPECT_EQ(item.valueSurface, nullptr);
    EXPECT_EQ(item.rowHeight, 0);
    EXPECT_EQ(item.number, 25);
}

TEST_F(SettingsItemTest, TappingAYesNoRowFlipsItWithAPulse) {
    useFont(16);
    list.width = kListWidth;
    list.height = 100;
    SettingItem& item = list.items[0];
    item.makeYesNo(&list, "Enable brightness fade", true);
    for (bool expected : {false, true, false}) {
        // The counter runs on from tap to tap, so the difference is checked. A pulse counts when
        // it ends, so it is over by the time activate() returns.
        const int pulsesBefore = host::simulatedDevice().vibrations;
        item.activate();
        EXPECT_EQ(item.yesNo, expected);
        EXPECT_EQ(item.valueSurface->w, textWidth(expected ? "YES" : "NO"));
        EXPECT_EQ(host::simulatedDevice().vibrations, pulsesBefore + 1);
        EXPECT_EQ(host::simulatedDevice().lastVibrationMs, 50);
    }
}

TEST_F(SettingsItemTest, ANumberConfirmedUnchangedComesBackAsItsDigits) {
    // Without the keyboard's theme (an empty working directory) the keyboard
    // cannot be set up, so the edit hands the text back as it was offered.
    useFont(16);
    const test_files::TempDir empty;
    // Declared after the directory it enters, so it is destroyed first. The font is already
    // loaded, so a relative font path does no harm.
    const test_files::ScopedWorkingDirectory inEmpty(empty.path());
    list.width = kListWidth;
    list.height = 100;
    for (int offered : {-5, 7, 0, INT_MIN}) {
        SCOPED_TRACE(offered);
        SettingItem& item = list.items[0];
        item.makeNumber(&list, "Vorla LCD Sleep time (sec)", offered);
        item.activate();
        // Reading the offered text back loses the sign: -5 becomes 5, and INT_MIN becomes
        // 2147483648, which stops at INT_MAX.
        EXPECT_EQ(item.number, SettingItem::parseNumber(std::to_string(offered).c_str()));
        EXPECT_GE(item.number, 0);
    }
}

// Key capture on the "Light Up Key" row of a list built from the (empty)
// configuration.
class SettingsCaptureTest : public SettingsItemTest {
protected:
    void SetUp() override {
        SettingsItemTest::SetUp();
        backdrop = ScreenSurface.CreateSurface(kScreenWidth, kScreenHeight, 255);
        SDL_FillRect(backdrop, nullptr, SDL_MapRGB(backdrop->format, 30, 60, 90));
    }
    // The lists borrow the backdrop: one test passes it to several in turn, so it is freed once,
    // here, after they are gone.
    void TearDown() override {
        SettingsItemTest::TearDown();
        ScreenSurface.FreeSurface(backdrop);
    }
    // Row 6 is the key row in a list filled by init(); in a list that was not, the test must make
    // it first.
    SettingItem& keyRow() { return list.items[6]; }
    SDL_Surface* backdrop = nullptr;
};

// After an edit on the keyboard the screen shows the page again: the page the
// list lies on wherever the keyboard drew, the rows drawn over it.
TEST_F(SettingsCaptureTest, ANumberEditEndsWithThePageAndItsRowsShown) {
    useFont(16);
    const test_files::TempDir empty;  // no keyboard theme: the edit returns at once
    const test_files::ScopedWorkingDirectory inEmpty(empty.path());
    SettingsList fresh;
    fresh.init(backdrop, kListX, 27, kListWidth, theme::kSettingsListBottom - 27);
    SDL_Surface* screen = ScreenSurface.screen;
    fresh.drawPage(screen);
    SDL_Surface* page = ScreenSurface.DuplicateSurface(screen);
    // What the keyboard's last frame left on the screen.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 0));
    ASSERT_EQ(fresh.items[3].kind, SettingKind::Number);

    fresh.items[3].activate();

    SDL_LockSurface(screen);
    SDL_LockSurface(page);
    const int rowBytes = screen->w * screen->format->BytesPerPixel;
    int differing = 0;
    for (int y = 0; y < screen->h; ++y) {
        differing +=
            std::memcmp(static_cast<Uint8*>(screen->pixels) + y * screen->pitch,
                        static_cast<Uint8*>(page->pixels) + y * page->pitch, rowBytes) != 0;
    }
    SDL_UnlockSurface(page);
    SDL_UnlockSurface(screen);
    EXPECT_EQ(differing, 0) << "rows of the screen that are not the page";
    ScreenSurface.FreeSurface(page);
}

struct CaptureCase {
    const char* name;
    std::vector<SDL_Event> events;
    int keyCode;
    const char* shown;
};

TEST_F(SettingsCaptureTest, TheFirstKeyPressIsCapturedAndATouchCancels) {
    using namespace fake_clock;
    // The row starts at 13, "OK", so a cancel leaves exactly that. In "touch cancels" the later
    // key press must not be captured, or the row would hold 32.
    const CaptureCase cases[] = {
        {"OK", {keyDown(SDLK_RETURN)}, 13, "OK"},
        {"call", {keyDown(SDLK_SPACE)}, 32, "Call"},
        {"a key without a name", {keyDown(48)}, 48, "48"},
        {"releases and motion wait on",
         {keyUp(SDLK_SPACE), motion(10, 10, 1, 1), touchUp(10, 10), keyDown(SDLK_UP)},
         SDLK_UP,
         "Up"},
        {"focus gained or mouse focus lost waits on",
         {active(1, SDL_APPINPUTFOCUS), active(0, SDL_APPMOUSEFOCUS), keyDown(SDLK_PAUSE)},
         SDLK_PAUSE,
         "Camera"},
        {"touch cancels", {touchDown(200, 10), keyDown(SDLK_SPACE)}, 13, "OK"},
        {"any button cancels", {touchDown(5, 300, 3)}, 13, "OK"},
        {"symbol 0 cancels", {keyDown(0)}, 13, "OK"},
    };
    useFont(16);  // the same font as the list's, for measuring
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsList fresh;
        fresh.init(backdrop, kListX, 27, kListWidth, theme::kSettingsListBottom - 27);
        ASSERT_EQ(fresh.items[6].kind, SettingKind::Key);
        fresh.draw(ScreenSurface.screen);
        SDL_Surface* before = ScreenSurface.DuplicateSurface(ScreenSurface.screen);
        // Events still waiting from earlier would otherwise reach the capture before the scheduled
        // ones.
        SDL_Event drop;
        while (SDL_PollEvent(&drop)) {
        }
        Uint32 at = fake_clock::now() + 10;
        for (const SDL_Event& e : c.events)
            schedule(at += 10, e);

        fresh.items[6].activate();

        EXPECT_EQ(fresh.items[6].keyCode, c.keyCode);
        EXPECT_EQ(fresh.items[6].valueSurface->w, textWidth(c.shown));
        // This takes in the first case too: pressing OK captures the code the row already had, so
        // the page must look the same.
        const bool cancelled = c.keyCode == 13;
        if (cancelled) {
            EXPECT_TRUE(SameImage(before, ScreenSurface.screen)) << "page not restored";
        }
        ScreenSurface.FreeSurface(before);
        fake_clock::reset();
        for (auto& item : fresh.items)
            item.kind = SettingKind::EmptySlot;  // keep the configuration as it is
    }
}

TEST_F(SettingsCaptureTest, ThePromptDarkensThePageAndTheCaptureRestoresIt) {
    using namespace fake_clock;
    useFont(16);
    list.width = kListWidth;
    list.height = 100;
    SettingItem& item = keyRow();
    item.makeKey(&list, "Light Up Key", 13);
    SDL_FillRect(ScreenSurface.screen, nullptr, SDL_MapRGB(ScreenSurface.screen->format, 0, 0, 0));
    SDL_Surface* before = ScreenSurface.DuplicateSurface(ScreenSurface.screen);
    // Look at the screen while the capture waits.
    SDL_Surface* prompt = nullptr;
    // The copy has to be taken before the touch at 30 ends the capture and the page is restored.
    scheduleAction(20, [&] { prompt = ScreenSurface.DuplicateSurface(ScreenSurface.screen); });
    schedule(30, touchDown(1, 1));
    item.captureKey();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(SameImage(before, prompt)) << "no prompt was drawn";
    EXPECT_TRUE(SameImage(before, ScreenSurface.screen));
    ScreenSurface.FreeSurface(prompt);
    ScreenSurface.FreeSurface(before);
}

using SettingsCaptureDeathTest = SettingsCaptureTest;

TEST_F(SettingsCaptureDeathTest, QuitOrLosingFocusDuringTheCaptureEndsTheProgramWithoutSaving) {
    using namespace fake_clock;
    const SDL_Event endings[] = {quit(), active(0, SDL_APPINPUTFOCUS)};
    for (const SDL_Event& ending : endings) {
        SCOPED_TRACE(static_cast<int>(ending.type));
        // The block runs in a child process, so its exit does not end the test. The changed yes/no
        // row gives a save something to write, which the checks below would find.
        EXPECT_EXIT(
            {
                SettingsList edited;
                edited.init(backdrop, kListX, 27, kListWidth, theme::kSettingsListBottom - 27);
                edited.items[2].setYesNo(false);
                schedule(10, ending);
                edited.items[6].activate();
            },
            ::testing::ExitedWithCode(1), "");
        // The child would have saved to the file, not to this process's copy, so the file is read
        // again.
        config.reload();
        EXPECT_EQ(config.readEntry("SCREEN", "EnableFade", QString("absent")), QString("absent"));
        EXPECT_EQ(config.readEntry("SCREEN", "LightUpKey", QString("absent")), QString("absent"));
    }
}

}  // namespace
