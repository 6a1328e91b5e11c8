// The generator's output: the committed theme is what it draws, keyboard
// images obey the colour-key rules, keys sit in the key table's rectangles,
// and bitmap fonts follow the marker-row format.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "image_pixels.h"
#include "test_files.h"
#include "theme.h"
#include "theme_geometry.h"

namespace {

const uint8_t* PixelAt(const Image8& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

bool IsTransparentMagenta(const uint8_t* p) {
    return p[0] == theme::kKeyR && p[1] == theme::kKeyG && p[2] == theme::kKeyB && p[3] == 0;
}
bool IsMarker(const uint8_t* p) {
    return p[0] == theme::kMarkerR && p[1] == theme::kMarkerG && p[2] == theme::kMarkerB &&
           p[3] == 255;
}
bool SamePixel(const uint8_t* a, const uint8_t* b) {
    return std::equal(a, a + 4, b);
}

class ThemeGenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(TTF_Init(), 0);
        std::string error;
        ASSERT_TRUE(BuildTheme(DefaultThemeFonts(), &files_, &error)) << error;
    }
    static void TearDownTestSuite() {
        files_.clear();
        TTF_Quit();
    }

    static const Image8& File(const std::string& path) {
        for (const ThemeFile& f : files_)
            if (f.path == path) return f.image;
        ADD_FAILURE() << "the generator writes no " << path;
        static const Image8 empty;
        return empty;
    }

    static std::vector<ThemeFile> files_;
};

std::vector<ThemeFile> ThemeGenTest::files_;

// Pixels are compared after decoding, so that another zlib build, which may
// compress differently, does not matter.
TEST_F(ThemeGenTest, CommittedThemeIsWhatTheGeneratorDraws) {
    for (const ThemeFile& f : files_) {
        SCOPED_TRACE(f.path);
        Pixels committed;
        std::string error;
        ASSERT_EQ(LoadPixels(test_files::SourceDir() + "/data/" + f.path, &committed, &error),
                  LoadStatus::Ok)
            << error << " (run tools/regenerate-theme)";
        ASSERT_EQ(committed.width, f.image.width);
        ASSERT_EQ(committed.height, f.image.height);
        size_t firstDifference = 0;
        while (firstDifference < committed.rgba.size() &&
               committed.rgba[firstDifference] == f.image.rgba[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, committed.rgba.size())
            << "pixel " << firstDifference / 4 % f.image.width << ","
            << firstDifference / 4 / f.image.width << " differs; run tools/regenerate-theme";
    }
}

TEST_F(ThemeGenTest, DrawingTwiceGivesTheSamePixels) {
    std::vector<ThemeFile> again;
    std::string error;
    ASSERT_TRUE(BuildTheme(DefaultThemeFonts(), &again, &error)) << error;
    ASSERT_EQ(again.size(), files_.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].path, files_[i].path);
        EXPECT_TRUE(again[i].image.rgba == files_[i].image.rgba) << again[i].path;
    }
}

// The keyboard makes its images transparent by colour key, which knows no
// partial transparency: each pixel is opaque or transparent magenta (the
// fonts' marker row aside).
TEST_F(ThemeGenTest, KeyboardImagesAreOpaqueOrTransparentMagenta) {
    int keyboardImages = 0;
    for (const ThemeFile& f : files_) {
        if (f.path.rfind("sk/", 0) != 0) continue;
        ++keyboardImages;
        const bool font = f.path == "sk/font1.png" || f.path == "sk/font2.png";
        for (int y = 0; y < f.image.height; ++y)
            for (int x = 0; x < f.image.width; ++x) {
                const uint8_t* p = PixelAt(f.image, x, y);
                bool allowed = p[3] == 255 || IsTransparentMagenta(p);
                ASSERT_TRUE(allowed && !(font && y > 0 && IsMarker(p)))
                    << f.path << " pixel " << x << "," << y << " alpha " << int(p[3]);
            }
    }
    EXPECT_EQ(keyboardImages, 12);
}

struct KeyedPair {
    const char* idle;
    const char* pressed;
    std::vector<theme::KeyRect> keys;
    bool transparentBetweenKeys;
};

bool InsideAnyKey(const std::vector<theme::KeyRect>& keys, int x, int y) {
    for (const theme::KeyRect& k : keys)
        if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h) return true;
    return false;
}

// Keys are drawn exactly inside their rectangles: a pressed image differs from
// its idle image inside every key and nowhere else, every key's centre and
// edge midpoints are painted, and the number keyboard is transparent between
// its keys.
TEST_F(ThemeGenTest, KeysSitInTheKeyTableRectangles) {
    const std::vector<KeyedPair> pairs = {
        {"sk/keyb-num.png", "sk/keyb-num-pressed.png",
         std::vector<theme::KeyRect>(std::begin(theme::kNumberKeys), std::end(theme::kNumberKeys)),
         true},
        {"sk/head.png", "sk/head-pressed.png", {theme::kHideKey}, false},
    };
    for (const KeyedPair& pair : pairs) {
        SCOPED_TRACE(pair.idle);
        const Image8& idle = File(pair.idle);
        const Image8& pressed = File(pair.pressed);
        ASSERT_EQ(idle.width, pressed.width);
        ASSERT_EQ(idle.height, pressed.height);
        for (int y = 0; y < idle.height; ++y)
            for (int x = 0; x < idle.width; ++x) {
                if (InsideAnyKey(pair.keys, x, y)) continue;
                ASSERT_TRUE(SamePixel(PixelAt(idle, x, y), PixelAt(pressed, x, y)))
                    << "at " << x << "," << y;
                if (pair.transparentBetweenKeys) {
                    ASSERT_TRUE(IsTransparentMagenta(PixelAt(idle, x, y)))
                        << "at " << x << "," << y;
                }
            }
        for (const theme::KeyRect& k : pair.keys) {
            SCOPED_TRACE(k.label);
            const int cx = k.x + k.w / 2, cy = k.y + k.h / 2;
            const int points[][2] = {
                {cx, cy}, {k.x, cy}, {k.x + k.w - 1, cy}, {cx, k.y}, {cx, k.y + k.h - 1}};
            for (const auto& p : points)
                EXPECT_EQ(PixelAt(idle, p[0], p[1])[3], 255) << p[0] << "," << p[1];
            bool differs = false;
            for (int y = k.y; y < k.y + k.h; ++y)
                for (int x = k.x; x < k.x + k.w; ++x)
                    differs = differs || !SamePixel(PixelAt(idle, x, y), PixelAt(pressed, x, y));
            EXPECT_TRUE(differs);
        }
    }
}

// The runs of marker pixels on a font's top row, as [start, end) pairs.
std::vector<std::pair<int, int>> MarkerRuns(const Image8& font) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < font.width; ++x) {
        if (!IsMarker(PixelAt(font, x, 0))) continue;
        int start = x;
        while (x < font.width && IsMarker(PixelAt(font, x, 0)))
            ++x;
        runs.emplace_back(start, x);
    }
    return runs;
}

TEST(BitmapFontTest, GlyphsAreAsWideAsTheirAdvanceAndInkedOverTheBackground) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        TrueTypeFont font(DefaultThemeFonts().regular, 13);
        ASSERT_TRUE(font.IsOpen());
        const Rgba ink = Rgb255(255, 255, 255), background = Rgb255(0, 0, 128);
        Image8 image = BuildBitmapFont(font, ink, [&](int) { return background; });
        EXPECT_EQ(image.height, 1 + font.Height());
        EXPECT_TRUE(IsTransparentMagenta(PixelAt(image, 0, image.height - 1)));
        std::vector<std::pair<int, int>> runs = MarkerRuns(image);
        ASSERT_EQ(static_cast<int>(runs.size()), theme::kGlyphCount + 1);
        for (int g = 0; g < theme::kGlyphCount; ++g) {
            char ch = static_cast<char>(theme::kFirstGlyph + g);
            SCOPED_TRACE(std::string(1, ch));
            int minX, maxX, minY, maxY, advance;
            ASSERT_EQ(TTF_GlyphMetrics(font.Get(), static_cast<Uint16>(ch), &minX, &maxX, &minY,
                                       &maxY, &advance),
                      0);
            EXPECT_EQ(runs[g + 1].first - runs[g].second, advance);
            // Ink is blended over the background: fully inked pixels are the
            // ink, edge pixels lie between background and ink (blue falls as
            // red rises, since red goes 0 -> 255 and blue 128 -> 255).
            bool inked = false;
            for (int y = 1; y < image.height; ++y)
                for (int x = (runs[g].first + runs[g].second) / 2;
                     x < (runs[g + 1].first + runs[g + 1].second) / 2; ++x) {
                    const uint8_t* p = PixelAt(image, x, y);
                    if (IsTransparentMagenta(p)) continue;
                    inked = true;
                    EXPECT_EQ(p[0], p[1]) << x << "," << y;
                    EXPECT_GE(p[2], 128) << x << "," << y;
                }
            EXPECT_TRUE(inked);
        }
    }
    TTF_Quit();
}

}  // namespace
