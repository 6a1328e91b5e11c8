// Bitmap fonts: glyph bounds from the marker row, measuring, drawing, and
// raw pixel reads.
#include "test_sk_fixture.h"

namespace {
using namespace sk_test;

// Column c of the glyph rows has its own colour, so a drawn pixel tells
// which image column it came from.
Rgb ColumnColour(int c) {
    return Rgb{static_cast<Uint8>(10 + 20 * c), 100, 50};
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRowZeroColour{128, 128, 128};

// A 12 x height font image with cyan runs on its top row at the given
// [first, end) column ranges. The bottom-left pixel has the colour of column
// 0, which is thereby the transparent colour; image pixel (3, 2) has that
// colour too, and so is a hole in glyph 0.
SDL_Surface* FontImage(const std::vector<std::pair<int, int>>& runs, int width = 12,
                       int height = 5) {
    SDL_Surface* image = NewSurface(width, height);
    Fill(image, kRowZeroColour);
    for (int c = 0; c < width; ++c)
        Fill(image, ColumnColour(c % 12), c, 1, 1, height - 1);
    for (auto run : runs)
        Fill(image, kCyan, run.first, 0, run.second - run.first, 1);
    Fill(image, ColumnColour(0), 3, 2, 1, 1);
    return image;
}

// The font whose runs are at columns 0-1, 6-7 and 10-11: "!" is columns 2-5
// and the double quote columns 8-9.
BitmapFont* ThreeRunFont() {
    return MakeBitmapFont(FontImage({{0, 2}, {6, 8}, {10, 12}}));
}

class BitmapFontTest : public SkTest {
protected:
    void SetUp() override {
        SkTest::SetUp();
        target = NewSurface(40, 30);
        Fill(target, kBlack);
    }
    void TearDown() override {
        SDL_FreeSurface(target);
        SkTest::TearDown();
    }

    // Columns of target that are not all black.
    std::vector<int> PaintedColumns() {
        std::vector<int> columns;
        for (int x = 0; x < target->w; ++x) {
            for (int y = 0; y < target->h; ++y) {
                if (PixelAt(target, x, y) != kBlack) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    SDL_Surface* target = nullptr;
};

TEST_F(BitmapFontTest, MarkerRunsGiveTheBounds) {
    BitmapFont* font = ThreeRunFont();
    ASSERT_NE(nullptr, font);
    ASSERT_EQ(6, font->boundCount);
    const int expected[] = {0, 2, 6, 8, 10, 12};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], font->bounds[i]) << "entry " << i;
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, TextWidths) {
    BitmapFont* font = ThreeRunFont();
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"!", 4},                  // glyph 0, columns 2-5
        {"\"", 2},                 // glyph 1, columns 8-9
        {" ", 4},                  // a space is as wide as "!"
        {"#", 4},                  // no glyph: as wide as "!"
        {"~", 4},    {"\x01", 4},  // control code
        {"\xff", 4},               // taken as unsigned: no glyph
        {"!!", 8},   {"\"! #", 14}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.width, BitmapTextWidth(font, c.text)) << "text \"" << c.text << "\"";
    EXPECT_EQ(0, BitmapTextWidth(font, nullptr));
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, HeightIsTheImageLessTheMarkerRow) {
    BitmapFont* font = MakeBitmapFont(FontImage({{0, 2}, {6, 8}}, 12, 16));
    EXPECT_EQ(15, BitmapTextHeight(font));
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, GlyphIsCopiedFromRunMiddleToRunMiddle) {
    BitmapFont* font = ThreeRunFont();
    BitmapDrawText(target, font, 20, 10, "!");
    // Source columns 1 to 6, rows 1 to 4, land at x 19 to 24, y 10 to 13.
    for (int i = 0; i < 6; ++i) {
        for (int row = 1; row <= 4; ++row) {
            const int x = 19 + i, y = 10 + row - 1;
            const bool hole = (1 + i == 3 && row == 2);
            EXPECT_EQ(hole ? kBlack : ColumnColour(1 + i), PixelAt(target, x, y))
                << "at " << x << "," << y;
        }
    }
    EXPECT_EQ((std::vector<int>{19, 20, 21, 22, 23, 24}), PaintedColumns());
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, DrawingAdvancesByEachGlyphOrBlankWidth) {
    BitmapFont* font = ThreeRunFont();
    // The space moves x from 2 to 6; "!" (source columns 1 to 6) is drawn
    // from 5 to 10 and moves x to 10; the double quote (source columns 7 to
    // 10) is drawn from 9 to 12, over the end of "!".
    BitmapDrawText(target, font, 2, 0, " !\"");
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}), PaintedColumns());
    const std::pair<int, int> sourceOfTarget[] = {{5, 1}, {8, 4}, {9, 7}, {12, 10}};
    for (auto [x, column] : sourceOfTarget)
        EXPECT_EQ(ColumnColour(column), PixelAt(target, x, 0)) << "x " << x;
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, DrawingStopsPastTheTargetWidth) {
    BitmapFont* font = ThreeRunFont();
    const struct {
        int x;
        std::vector<int> painted;
    } cases[] = {
        {target->w, {target->w - 1}},  // starts exactly at the width: drawn, clipped
        {target->w + 1, {}},
        {target->w + 1000, {}},
    };
    for (const auto& c : cases) {
        Fill(target, kBlack);
        BitmapDrawText(target, font, c.x, 0, "!!!!");
        EXPECT_EQ(c.painted, PaintedColumns()) << "x " << c.x;
    }
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, FontWithoutGlyphZeroMeasuresAndDrawsNothing) {
    const std::vector<std::vector<std::pair<int, int>>> runSets = {{}, {{3, 5}}, {{10, 12}}};
    for (const auto& runs : runSets) {
        BitmapFont* font = MakeBitmapFont(FontImage(runs));
        ASSERT_NE(nullptr, font);
        for (const char* text : {"!", " ", "!\"#", "\x01"}) {
            EXPECT_EQ(0, BitmapTextWidth(font, text)) << runs.size() << " runs, \"" << text << "\"";
            BitmapDrawText(target, font, 0, 0, text);
        }
        EXPECT_TRUE(PaintedColumns().empty()) << runs.size() << " runs";
        FreeBitmapFont(font);
    }
}

TEST_F(BitmapFontTest, GlyphBeyondTheLastRunIsBlank) {
    // Two runs: only "!" exists; the double quote reads no further bounds.
    BitmapFont* font = MakeBitmapFont(FontImage({{0, 2}, {6, 8}}));
    ASSERT_EQ(4, font->boundCount);
    EXPECT_EQ(4, BitmapTextWidth(font, "\""));
    BitmapDrawText(target, font, 0, 0, "\"");
    EXPECT_TRUE(PaintedColumns().empty());
    BitmapDrawText(target, font, 10, 0, "\"!");  // "!" at x 14
    EXPECT_EQ((std::vector<int>{13, 14, 15, 16, 17, 18}), PaintedColumns());
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, AtMost256RunsAreRecorded) {
    // 550 one-pixel runs, every second column.
    std::vector<std::pair<int, int>> runs;
    for (int c = 0; c < 1100; c += 2)
        runs.push_back({c, c + 1});
    BitmapFont* font = MakeBitmapFont(FontImage(runs, 1100, 5));
    ASSERT_EQ(512, font->boundCount);
    EXPECT_EQ(510, font->bounds[510]);
    EXPECT_EQ(511, font->bounds[511]);
    EXPECT_EQ(1, BitmapTextWidth(font, "\xff"));  // glyph 222, between runs 222 and 223
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, NullFontOrTextIsHarmless) {
    EXPECT_EQ(nullptr, MakeBitmapFont(nullptr));
    FreeBitmapFont(nullptr);
    EXPECT_EQ(0, BitmapTextWidth(nullptr, "!"));
    EXPECT_EQ(0, BitmapTextHeight(nullptr));
    BitmapDrawText(target, nullptr, 0, 0, "!");
    BitmapFont* font = ThreeRunFont();
    BitmapDrawText(target, font, 0, 0, nullptr);
    BitmapDrawText(nullptr, font, 0, 0, "!");
    EXPECT_TRUE(PaintedColumns().empty());
    FreeBitmapFont(font);
}

TEST_F(BitmapFontTest, GetPixelReadsEveryPixelSize) {
    for (int bits : {8, 16, 24, 32}) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, bits, 0, 0, 0, 0);
        ASSERT_NE(nullptr, s) << bits;
        SDL_Color palette[2] = {{0, 0, 0, 0}, {200, 100, 50, 0}};
        if (bits == 8) SDL_SetColors(s, palette, 0, 2);
        const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
        const Uint32 colour = SDL_MapRGB(s->format, 200, 100, 50);
        ASSERT_NE(black, colour) << bits;
        SDL_FillRect(s, nullptr, black);
        SDL_Rect at = {2, 1, 1, 1};
        SDL_FillRect(s, &at, colour);
        SDL_LockSurface(s);
        EXPECT_EQ(colour, GetPixel(s, 2, 1)) << bits << " bits";
        EXPECT_EQ(black, GetPixel(s, 1, 1)) << bits << " bits";
        EXPECT_EQ(black, GetPixel(s, 3, 1)) << bits << " bits";
        EXPECT_EQ(black, GetPixel(s, 2, 0)) << bits << " bits";
        EXPECT_EQ(black, GetPixel(s, 2, 2)) << bits << " bits";
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
}

TEST_F(BitmapFontTest, GetPixelOutsideTheRowStopsTheProgram) {
    SDL_Surface* s = NewSurface(4, 4);
    EXPECT_DEATH(GetPixel(s, -1, 0), "X >= 0");
    EXPECT_DEATH(GetPixel(s, 4, 0), "X < Surface->w");
    SDL_FreeSurface(s);
}
}  // namespace
