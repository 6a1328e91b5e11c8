// Whole edits on the dummy screen with controlled time: taps scheduled on the
// clock, the modal loop taking every event, and the text handed back.
#include "page_light.h"
#include "push_record.h"
#include "test_sk_fixture.h"

namespace {
using namespace sk_test;

constexpr Uint32 kFirstTapMs = 1000;  // the slide-in is over by then
constexpr Uint32 kTapGapMs = 150;
constexpr Uint32 kWatchdogMs = 60000;

class EditTest : public SkTest {
protected:
    void SetUp() override {
        SkTest::SetUp();
        theme = std::make_unique<FixtureTheme>(sizes);
        ASSERT_TRUE(SK::Init());
        SK::layoutLetter = 'N';
        SK::SetTitle("Light time");
    }
    void TearDown() override {
        SK::Release();
        theme.reset();
        SkTest::TearDown();
    }

    // Schedules the events gapMs apart, then runs the edit on buffer. A
    // watchdog ends an edit that would otherwise never end.
    void Edit(char* buffer, const std::vector<SDL_Event>& events, Uint32 gapMs = kTapGapMs) {
        fake_clock::reset(0);
        host::resetSimulatedDevice();
        for (size_t i = 0; i < events.size(); ++i)
            fake_clock::schedule(kFirstTapMs + i * gapMs, events[i]);
        fake_clock::scheduleAction(kWatchdogMs, [] {
            ADD_FAILURE() << "the edit did not end";
            SK::state.active = false;
        });
        SK::EditText(buffer);
    }

    static int QueuedEvents() {
        SDL_Event events[8];
        SDL_PumpEvents();
        return SDL_PeepEvents(events, 8, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }

    ThemeSizes sizes;
    std::unique_ptr<FixtureTheme> theme;
};

// Touch points: keyboard at (0, 216), head 0..30, text box 20..220 x 103..143.
SDL_Event Outside() {
    return fake_clock::touchDown(120, 60);
}
SDL_Event InTextBox() {
    return fake_clock::touchDown(120, 120);
}
SDL_Event InKeyGap() {
    return fake_clock::touchDown(60, 236);
}

TEST_F(EditTest, TapsTypeDeleteAndEnd) {
    const struct {
        const char* initial;
        std::vector<SDL_Event> events;
        const char* result;
        int pulses;
    } cases[] = {
        {"", {TapKey("1"), TapKey("2"), TapKey("Backspace"), TapKey("3"), Outside()}, "13", 4},
        {"",
         {TapKey("1"), TapKey("2"), TapKey("Backspace"), TapKey("3"), TapKey("Enter")},
         "13",
         5},
        {"7", {TapKey("4"), TapKey("0"), TapKey("Enter")}, "740", 3},
        {"25", {TapKey("Backspace"), TapKey("Backspace"), TapKey("Enter")}, "", 3},
        {"", {TapKey("Backspace"), Outside()}, "", 1},
        {"5", {InTextBox(), InKeyGap(), Outside()}, "5", 0},
        // Only left-button presses count; everything else is taken and dropped.
        {"5",
         {fake_clock::touchDown(30, 236, 3), fake_clock::touchUp(30, 236),
          fake_clock::motion(30, 236, 1, 1), fake_clock::keyDown(SDLK_RETURN),
          fake_clock::keyDown(SDLK_1), fake_clock::quit(), TapKey("9"), TapKey("Enter")},
         "59",
         2},
    };
    for (const auto& c : cases) {
        char buffer[56];
        strcpy(buffer, c.initial);
        Edit(buffer, c.events);
        SCOPED_TRACE(std::string("starting from \"") + c.initial + "\"");
        EXPECT_STREQ(c.result, buffer);
        EXPECT_EQ(c.pulses, host::simulatedDevice().vibrations);
        if (c.pulses > 0) {
            EXPECT_EQ(50, host::simulatedDevice().lastVibrationMs);
        }
        EXPECT_FALSE(SK::state.active);
        EXPECT_EQ(0, QueuedEvents());
    }
}

// With the settings page open, an edit that no one touches for the page's
// light time (5 s) is dropped: the buffer keeps the text it came with. A
// key's press that lifts after a finger's time counts as a touch; a press
// alone, or one that lifts at once (a bounce), does not.
TEST_F(EditTest, AnEditLeftAloneForThePagesLightTimeIsDropped) {
    struct Case {
        const char* what;
        int releaseAfterMs;  // after each press; below 0: no release
        Uint32 droppedAtMs;
    };
    const Uint32 lastPressMs = kFirstTapMs + kTapGapMs;
    const Case cases[] = {
        {"presses without releases", -1, 5001},
        {"bounces", 5, 5001},
        {"a finger's taps", 80, lastPressMs + 80 + 5001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_clock::reset(0);
        host::resetSimulatedDevice();
        pageLight.open();
        const SDL_Event presses[] = {TapKey("Backspace"), TapKey("3")};
        Uint32 at = kFirstTapMs;
        for (const SDL_Event& press : presses) {
            fake_clock::schedule(at, press);
            if (c.releaseAfterMs >= 0) {
                fake_clock::schedule(at + c.releaseAfterMs,
                                     fake_clock::touchUp(press.button.x, press.button.y));
            }
            at += kTapGapMs;
        }
        fake_clock::scheduleAction(kWatchdogMs, [] {
            ADD_FAILURE() << "the edit did not end";
            SK::state.active = false;
        });
        char buffer[56] = "25";
        EXPECT_FALSE(SK::EditText(buffer));
        EXPECT_STREQ(buffer, "25");
        EXPECT_EQ(host::simulatedDevice().vibrations, 2) << "both keys were typed";
        EXPECT_FALSE(SK::state.active);
        EXPECT_GE(fake_clock::now(), c.droppedAtMs);
        EXPECT_LT(fake_clock::now(), c.droppedAtMs + 50);
        pageLight.close();
    }
    fake_clock::reset(0);
}

TEST_F(EditTest, EditRunsAtTwentyFiveFramesPerSecond) {
    // The keyboard's rise from y 320 advances once per 40 ms frame.
    std::vector<int> keyboardY;
    fake_clock::reset(0);
    for (Uint32 at = 20; at < 200; at += 40) {
        fake_clock::scheduleAction(at, [&] { keyboardY.push_back(SK::state.keyboard.y); });
    }
    fake_clock::schedule(kFirstTapMs, Outside());
    char buffer[56] = "";
    SK::EditText(buffer);
    EXPECT_EQ((std::vector<int>{320, 311, 302, 293, 284}), keyboardY);
}

// Once the slide-in is over the keyboard shows no frames and sleeps until a
// touch (no frame waits either); a key shows pressed in one frame and
// released in the next, then all is still again.
TEST_F(EditTest, AStillKeyboardShowsNoFramesUntilTouched) {
    std::vector<std::pair<int, Uint64>> seen;  // frames and frame waits so far
    fake_clock::reset(0);
    for (Uint32 at : {kFirstTapMs, 2000u, 3000u, 4000u})
        fake_clock::scheduleAction(
            at, [&seen] { seen.emplace_back(push_record::Flips(), fake_clock::waitedMs()); });
    fake_clock::schedule(2000, TapKey("1"));
    fake_clock::schedule(4000, Outside());
    char buffer[56] = "";
    SK::EditText(buffer);
    EXPECT_STREQ("1", buffer);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2].first, seen[1].first + 2);
    EXPECT_EQ(seen[3], seen[2]);
}

TEST_F(EditTest, TapDuringTheSlideInTypesTheKeyDrawnUnderIt) {
    // 300 ms into the slide-in the keyboard is about 60 pixels short of its
    // rest place, so the centre of the drawn "1" lies over where "5" rests.
    // The tap is placed from the frame on the screen at that moment.
    fake_clock::reset(0);
    host::resetSimulatedDevice();
    int keyboardYAtTap = 0;
    SDL_Rect drawnOne{0, 0, 0, 0};
    fake_clock::scheduleAction(300, [&] {
        keyboardYAtTap = SK::state.keyboard.y;
        drawnOne = SK::KeyAsDrawn(SK::keyTable.keys[KeyIndex("1")]);
        SDL_Event tap =
            fake_clock::touchDown(drawnOne.x + drawnOne.w / 2, drawnOne.y + drawnOne.h / 2);
        SDL_PushEvent(&tap);
    });
    fake_clock::schedule(kFirstTapMs, TapKey("Enter"));
    char buffer[56] = "";
    SK::EditText(buffer);
    ASSERT_GT(keyboardYAtTap, SK::state.keyboard.restY + 30) << "the tap came after the slide";
    const KeyRecord& fiveAtRest = SK::keyTable.keys[KeyIndex("5")];
    ASSERT_TRUE(fiveAtRest.y <= drawnOne.y + drawnOne.h / 2 &&
                drawnOne.y + drawnOne.h / 2 <= fiveAtRest.y + fiveAtRest.h)
        << "the drawn 1 must lie over the resting 5 for this test to tell them apart";
    EXPECT_STREQ("1", buffer);
}

TEST_F(EditTest, HiddenHeadKeyIsAnUndefinedAction) {
    // The head needs over 400 ms to slide away; the taps are a second apart.
    char buffer[56] = "3";
    const SDL_Event headKey = fake_clock::touchDown(225, 10);
    const std::string out = CapturedStdout([&] {
        Edit(buffer, {headKey, headKey, TapKey("Enter")}, 1000);
    });
    EXPECT_EQ("SK: Undefined action for: HideHead\n", out);
    EXPECT_EQ(3, host::simulatedDevice().vibrations);
    EXPECT_STREQ("3", buffer);
}

TEST_F(EditTest, TextIsCutToFiftyFiveCharacters) {
    // Glyphs one pixel wide, so that the text box holds all 55.
    SK::Release();
    theme.reset();
    sizes.glyphWidth = 1;
    theme = std::make_unique<FixtureTheme>(sizes);
    ASSERT_TRUE(SK::Init());
    SK::layoutLetter = 'N';

    char buffer[100];
    memset(buffer, 'Z', sizeof buffer);
    memset(buffer, '1', 80);
    buffer[80] = '\0';
    Edit(buffer, {TapKey("4"), TapKey("Enter")});
    EXPECT_EQ(std::string(55, '1'), std::string(buffer));
    EXPECT_EQ('1', buffer[56]);  // nothing written past the 56 bytes

    char full[56];
    memset(full, '2', 55);
    full[55] = '\0';
    Edit(full, {TapKey("4"), TapKey("Backspace"), TapKey("5"), TapKey("Enter")});
    EXPECT_EQ(std::string(54, '2') + "5", std::string(full));

    const std::string longTitle(80, 'T');
    SK::SetTitle(longTitle.c_str());
    EXPECT_EQ(std::string(55, 'T'), SK::state.title);
}

TEST_F(EditTest, TextWiderThanTheBoxIsShortenedQuietly) {
    // 6-pixel glyphs in a 200-pixel box: 32 characters fit in 194 pixels.
    char buffer[56];
    memset(buffer, '8', 40);
    buffer[40] = '\0';
    const std::string out = CapturedStdout([&] { Edit(buffer, {TapKey("Enter")}); });
    EXPECT_EQ(std::string(32, '8'), std::string(buffer));
    EXPECT_EQ("", out);
}

TEST_F(EditTest, TitleWiderThanTheScreenIsShortenedWithOneWarning) {
    // 6-pixel glyphs on the 240-pixel screen: 40 characters fit.
    const std::string title(50, 'W');
    SK::SetTitle(title.c_str());
    char buffer[56] = "1";
    const std::string out = CapturedStdout([&] { Edit(buffer, {TapKey("Enter")}); });
    EXPECT_EQ(
        "\n SK::RenderCore() >> WARNING: The top title width is bigger than the screen width. "
        "Removed 10 characters from it.\n",
        out);
    EXPECT_EQ(std::string(40, 'W'), SK::state.title);
    EXPECT_STREQ("1", buffer);
}

TEST_F(EditTest, SecondEditStartsAfresh) {
    char buffer[56] = "1";
    Edit(buffer, {fake_clock::touchDown(225, 10), TapKey("Enter")},
         1000);  // head hidden, then Enter
    ASSERT_FALSE(SK::state.active);
    EXPECT_FALSE(SK::state.headHidden);
    EXPECT_FALSE(SK::state.hideHeadRequested);
    EXPECT_EQ(216, SK::state.keyboard.y);  // back at rest for the next slide-in
    EXPECT_EQ(0, SK::state.head.y);
    EXPECT_EQ(20, SK::state.textBox.x);

    // Enter while the head slides away still ends the edit.
    Edit(buffer, {TapKey("2"), fake_clock::touchDown(225, 10), TapKey("Enter")});
    EXPECT_STREQ("12", buffer);
    EXPECT_EQ(3, host::simulatedDevice().vibrations);
    EXPECT_FALSE(SK::state.active);
}
}  // namespace
