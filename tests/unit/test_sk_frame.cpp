// Frames of the keyboard drawn one by one with controlled time: the slide
// animations, the text box following the head, the pressed key, and what
// each frame draws where.
#include <map>

#include "test_sk_fixture.h"

namespace {
using namespace sk_test;

// Drives the keyboard frame by frame on a fake clock and checks positions, state flags and single
// pixels after each frame. The fixture writes a theme and initialises SK, a test opens an edit,
// draws a first frame with no time passed, then advances 40 ms before each further frame.
// Everything goes through the global SK::state, so the order is fixed: theme, Init, text, Open,
// frames, Release. Pixel checks rely on the fixture theme giving each image its own plain colour,
// so one pixel tells which layer is on top.
constexpr int kFrameMs = 40;
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// Leaves out the text box's y, which changes when the head hides; TextBoxFollowsTheHeadAway checks
// that separately.
struct Positions {
    int keyboardY, headY, textBoxX;
    bool operator==(const Positions& o) const {
        return keyboardY == o.keyboardY && headY == o.headY && textBoxX == o.textBoxX;
    }
};

std::ostream& operator<<(std::ostream& out, const Positions& p) {
    return out << "keyboard y " << p.keyboardY << ", head y " << p.headY << ", text box x "
               << p.textBoxX;
}

Positions Now() {
    return {SK::state.keyboard.y, SK::state.head.y, SK::state.textBox.x};
}

class FrameTest : public SkTest {
protected:
    void SetUp() override {
        SkTest::SetUp();
        Start(ThemeSizes());
    }
    void TearDown() override {
        SK::Release();
        theme.reset();
        SkTest::TearDown();
    }

    // Also called by tests that need other image sizes, after SetUp has already started the
    // default theme. The old theme must be destroyed before the new one is made: a FixtureTheme
    // holds the working directory while it lives, and plain assignment would destroy the old one
    // after the new one had moved there.
    void Start(const ThemeSizes& sizes) {
        SK::Release();
        theme.reset();
        theme = std::make_unique<FixtureTheme>(sizes);
        ASSERT_TRUE(SK::Init());
        // SkTest::SetUp leaves 'C', a layout without keys; the tests here need the number keys.
        SK::layoutLetter = 'N';
        // A title is needed because an empty one means no head, and so no head key.
        SK::SetTitle("AB");
    }

    // What the edit does before its loop: the text in, the state opened.
    static void BeginEdit(const char* text = "25") {
        SK::state.text = text;
        SK::Open();
    }

    static void FirstFrame() { SK::RenderCore(); }

    // The clock moves before the draw, so each call shows the parts 40 ms further on.
    static void NextFrame() {
        fake_clock::advance(kFrameMs);
        SK::RenderCore();
    }

    // Frames until the slide-in is over.
    static void SlideInFully() {
        FirstFrame();
        // The limit turns a slide that never ends into a failed assertion instead of a hang; with
        // the default sizes 12 frames are enough.
        for (int i = 0; i < 100 && SK::state.showing; ++i)
            NextFrame();
        ASSERT_FALSE(SK::state.showing);
    }

    Rgb At(int x, int y) { return PixelAt(screen, x, y); }

    std::unique_ptr<FixtureTheme> theme;
};

TEST_F(FrameTest, FirstFrameShowsThePartsAtTheirStart) {
    BeginEdit();
    FirstFrame();
    // Each part starts just outside the screen: the keyboard at the screen height, the head up by
    // its 24-pixel strip, the text box left by its own width of 200.
    EXPECT_EQ((Positions{320, -24, -200}), Now());
    EXPECT_TRUE(SK::state.showing);
    // The head image is 30 high but starts only 24 up, so its last 6 rows cover y 0 to 5.
    EXPECT_EQ(kHeadColour, At(5, 2));  // the head's bottom rows show at the top
    EXPECT_EQ(kBkgColour, At(5, 8));
    // The strip is 110 high against the keyboard's 104, so it starts 6 pixels above it, at y 314
    // here.
    EXPECT_EQ(kKeybBkgColour, At(100, 316));  // the keyboard's strip peeks from below
    EXPECT_EQ(kBkgColour, At(100, 312));
    EXPECT_EQ(kBkgColour, At(10, 120));  // the text box is still left of the screen
}

TEST_F(FrameTest, SlideInStepsAndArrives) {
    // 40 ms a frame: 8.4 pixels for the keyboard, 2.4 for the head and 24
    // for the text box, each truncated toward zero; arrivals clamp.
    const Positions expected[] = {
        {320, -24, -200}, {311, -21, -176}, {302, -18, -152}, {293, -15, -128}, {284, -12, -104},
        {275, -9, -80},   {266, -6, -56},   {257, -3, -32},   {248, 0, -8},     {239, 0, 16},
        {230, 0, 20},     {221, 0, 20},     {216, 0, 20},
    };
    BeginEdit();
    FirstFrame();
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
        if (frame > 0) NextFrame();
        EXPECT_EQ(expected[frame], Now()) << "frame " << frame;
        // The flag must drop in the very frame that reaches the last row, not one frame later.
        EXPECT_EQ(frame + 1 < std::size(expected), SK::state.showing) << "frame " << frame;
    }
    NextFrame();
    EXPECT_EQ((Positions{216, 0, 20}), Now());
    EXPECT_TRUE(SK::state.active);
}

TEST_F(FrameTest, SlideOutStepsArrivesAndEndsTheEdit) {
    // Truncation makes the steps uneven between directions: the keyboard goes 216 + 8.4 = 224.4 to
    // 224, so 8 a frame here against 9 on the way in, and the head moves 2 instead of 3. The
    // keyboard therefore needs 13 frames to leave, the head 12 and the text box 10.
    const Positions expected[] = {
        {216, 0, 20},     {224, -2, -4},    {232, -4, -28},   {240, -6, -52},   {248, -8, -76},
        {256, -10, -100}, {264, -12, -124}, {272, -14, -148}, {280, -16, -172}, {288, -18, -196},
        {296, -20, -200}, {304, -22, -200}, {312, -24, -200}, {320, -24, -200},
    };
    BeginEdit();
    SlideInFully();
    SK::RequestClose();
    EXPECT_EQ(expected[0], Now());
    for (size_t frame = 1; frame < std::size(expected); ++frame) {
        NextFrame();
        EXPECT_EQ(expected[frame], Now()) << "frame " << frame;
        // Even in the row where all parts have left, the edit is still active; it takes one more
        // frame to end it.
        EXPECT_TRUE(SK::state.active) << "frame " << frame;
    }
    // The last step: everything has left, the edit ends and nothing is drawn.
    Fill(screen, kGreen);
    NextFrame();
    EXPECT_FALSE(SK::state.active);
    EXPECT_FALSE(SK::state.hiding);
    EXPECT_EQ((Positions{216, 0, 20}), Now());  // at rest for the next edit
    // One point each where the head, the text box and the keyboard would be; green left there
    // proves that the final call drew nothing.
    for (auto [x, y] : {std::pair{5, 2}, {120, 120}, {120, 300}})
        EXPECT_EQ(kGreen, At(x, y));
}

TEST_F(FrameTest, CloseDuringTheSlideInTurnsItBack) {
    BeginEdit();
    FirstFrame();
    for (int i = 0; i < 3; ++i)
        NextFrame();
    ASSERT_EQ((Positions{293, -15, -128}), Now());
    // The request itself moves nothing. The next frame goes on from the current place: 293 + 8.4
    // gives 301, not a restart from the rest position.
    SK::RequestClose();
    EXPECT_EQ((Positions{293, -15, -128}), Now());
    NextFrame();
    EXPECT_EQ((Positions{301, -17, -152}), Now());
    EXPECT_TRUE(SK::state.hiding);
    EXPECT_FALSE(SK::state.showing);
}

TEST_F(FrameTest, TextBoxFollowsTheHeadAway) {
    ThemeSizes sizes;
    sizes.headBkgH = 40;  // the head slides 40 pixels up
    Start(sizes);
    BeginEdit();
    SlideInFully();
    EXPECT_EQ(103, SK::state.textBox.y);  // 30 + (216 - 30 - 40) / 2

    const int headKey = KeyIndex("HideHead");
    SK::DoAction(headKey);
    // The action only records the request and the pressed key. The head has to stay at y 0 for the
    // next frame, since the map below expects an entry for 0.
    EXPECT_TRUE(SK::state.hideHeadRequested);
    EXPECT_EQ(headKey, SK::state.pressedKey);
    NextFrame();
    EXPECT_EQ(kHeadPressedColour, At(225, 10));  // the key, pressed, for this frame only

    // Text box y at some head positions: 103 + head y / 2, never above 88.
    std::map<int, int> expected = {{0, 103}, {-10, 98}, {-30, 88}, {-36, 88}};
    std::map<int, int> seen;
    for (int i = 0; i < 100 && !SK::state.headHidden; ++i) {
        // The first pass still sees the pressed frame drawn above, so the check that the key is
        // plain again starts with the second.
        if (i > 0) {
            EXPECT_NE(kHeadPressedColour, At(225, 10));
        }
        seen[SK::state.head.y] = SK::state.textBox.y;
        NextFrame();
    }
    for (auto [headY, textBoxY] : expected) {
        ASSERT_TRUE(seen.count(headY)) << "head never at y " << headY;
        EXPECT_EQ(textBoxY, seen[headY]) << "head at y " << headY;
    }
    ASSERT_TRUE(SK::state.headHidden);
    EXPECT_FALSE(SK::state.hideHeadRequested);
    EXPECT_EQ(88, SK::state.textBox.y);  // (216 - 40) / 2
    EXPECT_EQ(kBkgColour, At(5, 10));    // no head, no strip
    EXPECT_EQ(kBkgColour, At(225, 10));

    // Its key, touched again, is no action and shows nothing pressed.
    const std::string out = CapturedStdout([] { SK::HandleTouch(225, 10); });
    EXPECT_EQ("SK: Undefined action for: HideHead\n", out);
    // Key indexes start at 1, so 0 means no key is pressed.
    EXPECT_EQ(0, SK::state.pressedKey);
    NextFrame();
    EXPECT_EQ(kBkgColour, At(225, 10));
    EXPECT_EQ(88, SK::state.textBox.y);
}

TEST_F(FrameTest, HeadKeyDuringTheSlideInWaitsForIt) {
    BeginEdit();
    FirstFrame();
    NextFrame();
    NextFrame();
    // Two frames in, the parts are still moving. The request must survive until they arrive, so
    // the keyboard and text box end at rest with just the head gone.
    SK::DoAction(KeyIndex("HideHead"));
    for (int i = 0; i < 100 && !SK::state.headHidden; ++i)
        NextFrame();
    ASSERT_TRUE(SK::state.headHidden);
    EXPECT_EQ(216, SK::state.keyboard.y);
    EXPECT_EQ(20, SK::state.textBox.x);
    EXPECT_FALSE(SK::state.showing);
    EXPECT_FALSE(SK::state.hiding);
    EXPECT_EQ(kKeybNumColour, At(30, 236));
}

TEST_F(FrameTest, CloseWhileTheHeadSlidesAwayEndsTheEdit) {
    BeginEdit();
    SlideInFully();
    SK::DoAction(KeyIndex("HideHead"));
    NextFrame();
    NextFrame();
    // The flag is set while the head alone slides away too, so it does not by itself mean that the
    // edit is closing.
    ASSERT_TRUE(SK::state.hiding);
    SK::HandleTouch(120, 60);  // outside
    for (int i = 0; i < 100 && SK::state.active; ++i)
        NextFrame();
    EXPECT_FALSE(SK::state.active);
    EXPECT_FALSE(SK::state.headHidden);
    EXPECT_FALSE(SK::state.hideHeadRequested);
}

TEST_F(FrameTest, PressedKeyShowsForOneFrame) {
    BeginEdit("");
    SlideInFully();
    // Key centres, and a point in the gap beside "1".
    const struct {
        const char* label;
        int x, y;
        const char* text;
    } cases[] = {{"1", 30, 236, "1"},
                 {"Backspace", 150, 302, ""},
                 {"Backspace", 150, 302, ""},
                 {"7", 151, 268, "7"}};
    for (const auto& c : cases) {
        SK::DoAction(KeyIndex(c.label));
        EXPECT_EQ(c.text, SK::state.text) << c.label;
        NextFrame();
        EXPECT_EQ(kKeybNumPressedColour, At(c.x, c.y)) << c.label;
        // This point lies between "1", which ends at x 55, and "2", which starts at 66, so it
        // shows that the pressed image is copied for the key's rectangle and not for the whole
        // keyboard.
        EXPECT_EQ(kKeybNumColour, At(60, 236)) << c.label;
        NextFrame();
        EXPECT_EQ(kKeybNumColour, At(c.x, c.y)) << c.label;
    }
}

TEST_F(FrameTest, LayoutLetterPicksTheKeyboardImage) {
    BeginEdit();
    SlideInFully();
    const struct {
        // 'Q' has no image of its own, so the strip behind the keyboard shows through.
        char letter;
        Rgb colour;
    } cases[] = {{'N', kKeybNumColour}, {'C', kKeybCharColour}, {'Q', kKeybBkgColour}};
    for (const auto& c : cases) {
        SK::layoutLetter = c.letter;
        NextFrame();
        EXPECT_EQ(c.colour, At(30, 236)) << c.letter;
    }
}

TEST_F(FrameTest, FrameDrawsSnapshotHeadTitleTextBoxAndText) {
    Fill(screen, kRed);  // the screen the edit starts over
    BeginEdit("25");
    SlideInFully();
    const struct {
        int x, y;
        Rgb colour;
        const char* what;
    } cases[] = {
        {120, 70, kRed, "screen under the overlay's band"},
        {120, 90, kBkgColour, "overlay"},
        {5, 10, kHeadColour, "head"},
        {113, 10, kHeadBkgColour, "strip through the head's window"},
        {114, 10, kTitleColour, "title \"AB\": 12 wide, from x 114, y 10"},
        {119, 19, kTitleColour, "title's last ink row"},
        {114, 20, kHeadBkgColour, "below the title's ink"},
        {21, 104, kTboxColour, "text box"},
        {114, 118, kTextColour, "text \"25\": 12 wide, from x 114, y 118"},
        {113, 118, kTboxColour, "left of the text"},
        {125, 127, kTextColour, "text's last ink pixel"},
        {126, 127, kTboxColour, "right of the text"},
        {30, 236, kKeybNumColour, "keyboard"},
        {100, 212, kKeybBkgColour, "keyboard strip above the keyboard"},
        {100, 209, kBkgColour, "above the strip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour, At(c.x, c.y)) << c.what;

    // The snapshot stays the background: the screen as it was at the start.
    Fill(screen, kGreen);
    NextFrame();
    EXPECT_EQ(kRed, At(120, 70));
}

// The overlay goes once laid over an edit's snapshot; a second edit on the
// same set-up lays it again.
TEST_F(FrameTest, EachEditsSnapshotHasTheOverlay) {
    for (const Rgb& under : {kRed, kGreen}) {
        Fill(screen, under);
        BeginEdit();
        FirstFrame();
        EXPECT_EQ(nullptr, SK::state.images.bkg) << "the overlay is kept after the snapshot";
        EXPECT_EQ(under, At(120, 70)) << "the screen under the overlay's band";
        EXPECT_EQ(kBkgColour, At(120, 90)) << "the overlay";
        SK::state.hiding = true;
        SK::EndSlide(SK::Part::All);
        ASSERT_FALSE(SK::state.active);
    }
}

TEST_F(FrameTest, StripsSpanTheirPartInclusively) {
    ThemeSizes sizes;
    // The fixture's magenta window now reaches the head's right edge, image x 199, so that edge is
    // sampled at row 1, above the window.
    sizes.headW = 200;  // head and keyboard from x 20 to 219; strips to 220
    sizes.keybW = 200;
    Start(sizes);
    BeginEdit();
    SlideInFully();
    const struct {
        int x, y;
        Rgb colour;
    } cases[] = {
        {19, 10, kBkgColour},       {20, 10, kHeadColour},      {219, 1, kHeadColour},
        {220, 10, kHeadBkgColour},  {221, 10, kBkgColour},      {19, 212, kBkgColour},
        {20, 212, kKeybBkgColour},  {220, 212, kKeybBkgColour}, {221, 212, kBkgColour},
        {219, 300, kKeybNumColour}, {220, 300, kKeybBkgColour}, {221, 300, kBkgColour},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour, At(c.x, c.y)) << "at " << c.x << "," << c.y;
}

TEST_F(FrameTest, NoFrameOutsideAnEdit) {
    Fill(screen, kGreen);
    SK::RenderCore();  // not active
    EXPECT_EQ(kGreen, At(120, 300));
    BeginEdit();
    // Release leaves the active flag set, so this covers the check for loaded images apart from
    // the one for a running edit.
    SK::Release();  // active, but no longer initialised
    SK::RenderCore();
    EXPECT_EQ(kGreen, At(120, 300));
    SK::DrawKey(KeyIndex("1"), true);
    EXPECT_EQ(kGreen, At(30, 236));
}
}  // namespace
