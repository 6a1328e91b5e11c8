// Rest positions of the keyboard's parts, the key table, and where a touch
// goes.
#include "test_sk_fixture.h"

namespace {
using namespace sk_test;

struct KeyRow {
    char kind;
    const char* label;
    const char* keyText;
    int relX, relY, w, h, code;
};

// The head key, then the number layout in order.
const KeyRow kExpectedKeys[] = {
    {'H', "HideHead", "", 217, 0, 23, 21, 0},  {'K', "1", "1", 5, 6, 50, 29, 49},
    {'K', "2", "2", 66, 6, 50, 29, 50},        {'K', "3", "3", 126, 6, 50, 29, 51},
    {'K', "4", "4", 186, 6, 50, 29, 52},       {'K', "5", "5", 5, 38, 50, 29, 53},
    {'K', "6", "6", 66, 38, 50, 29, 54},       {'K', "7", "7", 126, 38, 50, 29, 55},
    {'K', "8", "8", 186, 38, 50, 29, 56},      {'K', "9", "9", 5, 72, 50, 29, 57},
    {'K', "0", "0", 66, 72, 50, 29, 48},       {'K', "Backspace", "", 126, 72, 48, 28, 8},
    {'K', "Enter", "\n", 186, 72, 48, 28, 13},
};

void ExpectKeyTable(int headX, int headY, int keyboardX, int keyboardY) {
    const KeyTable& t = SK::keyTable;
    ASSERT_EQ(13, t.keyCount);
    EXPECT_EQ(1, t.headFirst);
    EXPECT_EQ(1, t.headLast);
    EXPECT_EQ(2, t.charFirst);
    EXPECT_EQ(1, t.charLast);
    EXPECT_EQ(2, t.numFirst);
    EXPECT_EQ(13, t.numLast);
    for (int i = 1; i <= 13; ++i) {
        const KeyRow& e = kExpectedKeys[i - 1];
        const KeyRecord& k = t.keys[i];
        const int originX = e.kind == 'H' ? headX : keyboardX;
        const int originY = e.kind == 'H' ? headY : keyboardY;
        SCOPED_TRACE(std::string("key ") + e.label);
        EXPECT_EQ(e.kind, k.kind);
        EXPECT_EQ(e.label, k.label);
        EXPECT_EQ(e.keyText, k.keyText);
        EXPECT_EQ(e.code, k.code);
        EXPECT_EQ(originX + e.relX, k.x);
        EXPECT_EQ(originY + e.relY, k.y);
        EXPECT_EQ(e.w, k.w);
        EXPECT_EQ(e.h, k.h);
        EXPECT_EQ(e.relX, k.imageRect.x);
        EXPECT_EQ(e.relY, k.imageRect.y);
        EXPECT_EQ(e.w, k.imageRect.w);
        EXPECT_EQ(e.h, k.imageRect.h);
    }
}

using KeyTableTest = SkTest;

TEST_F(KeyTableTest, PartsRestAndKeysSitOnTheScreen) {
    FixtureTheme theme;  // head 240 wide, tbox 200 x 40, keyb-char 240 x 104
    ASSERT_TRUE(SK::Init());
    EXPECT_EQ(0, SK::state.head.restX);
    EXPECT_EQ(0, SK::state.head.restY);
    EXPECT_EQ(20, SK::state.textBox.restX);
    EXPECT_EQ(0, SK::state.keyboard.restX);
    EXPECT_EQ(216, SK::state.keyboard.restY);
    EXPECT_EQ(60, SK::state.head.speed);
    EXPECT_EQ(600, SK::state.textBox.speed);
    EXPECT_EQ(210, SK::state.keyboard.speed);
    for (const PartPlace* part : {&SK::state.head, &SK::state.textBox, &SK::state.keyboard}) {
        EXPECT_EQ(part->restX, part->x);
    }
    EXPECT_EQ(216, SK::state.keyboard.y);
    ExpectKeyTable(0, 0, 0, 216);
    EXPECT_EQ(222, SK::keyTable.keys[KeyIndex("1")].y);
    EXPECT_EQ(288, SK::keyTable.keys[KeyIndex("Enter")].y);
}

TEST_F(KeyTableTest, NarrowImagesAreCentredWithTruncation) {
    ThemeSizes sizes;
    sizes.headW = 201;  // (240 - 201) / 2 = 19
    sizes.tboxW = 151;  // 44
    sizes.keybW = 231;  // 4
    sizes.keybH = 100;  // rests at 220
    FixtureTheme theme(sizes);
    ASSERT_TRUE(SK::Init());
    EXPECT_EQ(19, SK::state.head.restX);
    EXPECT_EQ(44, SK::state.textBox.restX);
    EXPECT_EQ(4, SK::state.keyboard.restX);
    EXPECT_EQ(220, SK::state.keyboard.restY);
    ExpectKeyTable(19, 0, 4, 220);
}

TEST_F(KeyTableTest, SecondInitRebuildsTheSameTable) {
    FixtureTheme theme;
    ASSERT_TRUE(SK::Init());
    SK::Release();
    ASSERT_TRUE(SK::Init());
    ExpectKeyTable(0, 0, 0, 216);
    ASSERT_TRUE(SK::Init());  // again, without a release in between
    ExpectKeyTable(0, 0, 0, 216);
}

TEST_F(KeyTableTest, FullTableTakesNoMoreKeys) {
    FixtureTheme theme;
    ASSERT_TRUE(SK::Init());
    for (int i = 0; i < 120; ++i)
        SK::AddKey('K', "x", 0, 0, 1, 1, 'x', "x");
    EXPECT_EQ(kKeyTableSize - 1, SK::keyTable.keyCount);
    SK::BuildLayouts();
    ExpectKeyTable(0, 0, 0, 216);
}

// What a touch did.
enum class Outcome { Nothing, Typed1, Typed2, HeadHides, Closes };

std::ostream& operator<<(std::ostream& out, Outcome o) {
    const char* names[] = {"nothing", "typed 1", "typed 2", "head hides", "closes"};
    return out << names[static_cast<int>(o)];
}

Outcome Touch(int x, int y) {
    SK::state.active = true;
    SK::state.text.clear();
    SK::state.hiding = SK::state.closeRequested = SK::state.hideHeadRequested = false;
    SK::HandleTouch(x, y);
    if (SK::state.closeRequested && SK::state.hiding) return Outcome::Closes;
    if (SK::state.hideHeadRequested) return Outcome::HeadHides;
    if (SK::state.text == "1") return Outcome::Typed1;
    if (SK::state.text == "2") return Outcome::Typed2;
    EXPECT_EQ("", SK::state.text);
    return Outcome::Nothing;
}

TEST_F(KeyTableTest, TouchesFindKeysByTheirEdges) {
    FixtureTheme theme;
    ASSERT_TRUE(SK::Init());
    // Keyboard at (0, 216); key "1" is 5..55 x 222..251, "2" starts at x 66,
    // the second row at y 254. Head 0..240 x 0..30 with its key at 217..240 x
    // 0..21. Text box 20..220 x 103..143.
    const struct {
        char layout;
        const char* title;
        int x, y;
        Outcome outcome;
    } cases[] = {
        {'N', "T", 30, 236, Outcome::Typed1},   // middle of "1"
        {'N', "T", 5, 222, Outcome::Typed1},    // top-left corner
        {'N', "T", 55, 251, Outcome::Typed1},   // bottom-right corner
        {'N', "T", 56, 236, Outcome::Nothing},  // gap between "1" and "2"
        {'N', "T", 60, 236, Outcome::Nothing},
        {'N', "T", 66, 236, Outcome::Typed2},   // left edge of "2"
        {'N', "T", 30, 252, Outcome::Nothing},  // gap between the rows
        {'N', "T", 2, 300, Outcome::Nothing},   // keyboard's left margin
        {'N', "T", 4, 222, Outcome::Nothing},
        {'N', "T", 30, 216, Outcome::Nothing},    // keyboard's top edge, above the keys
        {'C', "T", 30, 236, Outcome::Nothing},    // the character layout has no keys
        {'X', "T", 30, 236, Outcome::Nothing},    // nor has an unknown one
        {'N', "T", 225, 10, Outcome::HeadHides},  // head key
        {'N', "T", 217, 21, Outcome::HeadHides},  // its bottom-left corner
        {'N', "T", 216, 10, Outcome::Nothing},    // head, beside its key
        {'N', "T", 120, 30, Outcome::Nothing},    // head's bottom edge
        {'N', "T", 120, 120, Outcome::Nothing},   // text box
        {'N', "T", 20, 103, Outcome::Nothing},    // its top-left corner
        {'N', "T", 220, 143, Outcome::Nothing},   // its bottom-right corner
        {'N', "T", 120, 60, Outcome::Closes},     // above the text box, below the head
        {'N', "T", 19, 120, Outcome::Closes},     // left of the text box
        {'N', "T", 120, 144, Outcome::Closes},    // below it
        {'N', "", 225, 10, Outcome::Closes},      // no title: no head
        {'N', "", 120, 10, Outcome::Closes},
    };
    for (const auto& c : cases) {
        SK::layoutLetter = c.layout;
        SK::SetTitle(c.title);
        EXPECT_EQ(c.outcome, Touch(c.x, c.y)) << "touch at " << c.x << "," << c.y << " layout "
                                              << c.layout << " title \"" << c.title << "\"";
    }
}

TEST_F(KeyTableTest, TouchesFollowThePartsAsTheySlide) {
    FixtureTheme theme;
    ASSERT_TRUE(SK::Init());
    SK::layoutLetter = 'N';
    SK::SetTitle("T");
    // Mid-slide positions; a touch finds the key drawn under it now, not the
    // one that will be there at rest.
    const struct {
        int keyboardY, textBoxX;
        int x, y;
        Outcome outcome;
    } cases[] = {
        {300, 20, 30, 236, Outcome::Closes},     // key "1"'s place, keyboard not there yet
        {300, 20, 30, 310, Outcome::Typed1},     // "1" drawn 84 pixels low, over the resting "9"
        {300, 20, 60, 310, Outcome::Nothing},    // keyboard, between "1" and "2" as drawn
        {250, 20, 90, 275, Outcome::Typed2},     // "2" drawn 34 pixels low, over the resting "6"
        {200, 20, 30, 210, Outcome::Typed1},     // keyboard above its rest place
        {216, -150, 40, 120, Outcome::Nothing},  // text box 50 pixels in from the left
        {216, -150, 60, 120, Outcome::Closes},
    };
    for (const auto& c : cases) {
        SK::state.keyboard.y = c.keyboardY;
        SK::state.textBox.x = c.textBoxX;
        EXPECT_EQ(c.outcome, Touch(c.x, c.y)) << "touch at " << c.x << "," << c.y << " keyboard y "
                                              << c.keyboardY << " text box x " << c.textBoxX;
    }
}
}  // namespace
