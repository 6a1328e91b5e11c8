// The checker passes the shipped theme and reports each fault of a broken copy
// of it, with nothing else reported.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "image_pixels.h"
#include "test_files.h"
#include "theme_check.h"
#include "theme_geometry.h"

namespace fs = std::filesystem;

namespace {

struct Colour {
    Uint8 r, g, b;
};
// In the bitmap fonts magenta is the transparent colour and cyan marks the columns between glyphs.
constexpr Colour kMagenta{theme::kKeyR, theme::kKeyG, theme::kKeyB};
constexpr Colour kCyan{theme::kMarkerR, theme::kMarkerG, theme::kMarkerB};
constexpr Colour kWhite{255, 255, 255};

// Writes a fixture image (BMP data; SDL_image tells the format by content).
void WriteImage(const fs::path& path, int w, int h,
                const std::function<Colour(int x, int y)>& colour) {
    // 32 bits per pixel let the loop below write whole Uint32 values, with the pitch divided by 4
    // to get pixels per row.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Colour c = colour(x, y);
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                SDL_MapRGB(s->format, c.r, c.g, c.b);
        }
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

void WritePlain(const fs::path& path, int w, int h) {
    WriteImage(path, w, h, [](int, int) { return kWhite; });
}

// A bitmap font with `runs` marker runs of 2 columns and 3-column glyphs
// between them; the glyphs in `blank` are left transparent.
void WriteFont(const fs::path& path, int runs, std::string blank = "") {
    // Columns 0 and 1 are a margin. Columns 2 and 3 hold the first marker, 4 to 6 the first glyph,
    // and the next marker starts at 7. With 95 runs the image is 477 columns wide.
    const int cell = 5;  // run of 2, glyph of 3
    const int width = 2 + runs * cell;
    WriteImage(path, width, 12, [&](int x, int y) {
        int offset = x - 2;
        // The margin has to return before the division: for an offset of -1 the remainder is -1,
        // which is below 2 and would be painted as a marker.
        if (offset < 0) return kMagenta;
        int inCell = offset % cell, glyph = offset / cell;
        if (y == 0) return inCell < 2 ? kCyan : kMagenta;
        // The last run closes the glyph before it and has none of its own, so 95 runs hold the 94
        // glyphs from '!' to '~'.
        bool isGlyph = inCell >= 2 && glyph < runs - 1 &&
                       blank.find(char(theme::kFirstGlyph + glyph)) == std::string::npos;
        // Glyphs fill rows 1 to 10; row 0 belongs to the markers and row 11 stays transparent.
        return isGlyph && y < 11 ? kWhite : kMagenta;
    });
}

// Runs the checker on a scratch copy of the shipped theme, which a test may damage freely without
// touching the source tree.
class ThemeCheckTest : public ::testing::Test {
protected:
    // CheckTheme opens a font to measure text, so SDL_ttf has to be running before the first call,
    // as it is in the tool's main.
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    void SetUp() override { FreshCopy(); }
    // The shipped theme, copied afresh into the scratch directory.
    void FreshCopy() {
        // The old copy is removed first because fs::copy fails on files that already exist, and
        // because files damaged by an earlier fault must not stay.
        fs::remove_all(dir_);
        fs::copy(test_files::SourceDir() + "/data", dir_, fs::copy_options::recursive);
    }

    std::vector<std::string> Check() { return CheckTheme(dir_.string(), DefaultCheckFont()); }

    test_files::TempDir scratch_;
    // This is built from scratch_, so it must be declared after it. A directory below the scratch
    // one can be deleted and made again without removing the scratch directory itself.
    fs::path dir_ = fs::path(scratch_.path()) / "theme";
};

TEST_F(ThemeCheckTest, ShippedThemeIsComplete) {
    std::vector<std::string> problems =
        CheckTheme(test_files::SourceDir() + "/data", DefaultCheckFont());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// One fault and the complete list of problems it must cause. The expected texts are beginnings, so
// the rest of a line can be reworded without changing the table.
struct BrokenTheme {
    const char* fault;
    std::function<void(const fs::path& dir)> breakIt;
    std::vector<std::string> expected;  // the start of each problem line, in order
};

TEST_F(ThemeCheckTest, EachFaultIsReportedAndNothingElse) {
    const std::vector<BrokenTheme> cases = {
        {"missing file",
         [](const fs::path& d) { fs::remove(d / "sk/tbox.png"); },
         {"sk/tbox.png: missing"}},
        {"unreadable file",
         [](const fs::path& d) { std::ofstream(d / "wdg_info/bg.png") << "not an image"; },
         {"wdg_info/bg.png: unreadable"}},
        {"font without markers",
         [](const fs::path& d) {
             // A plain white image has no cyan in its top row, so no marker is found.
             WriteImage(d / "sk/font1.png", 60, 12, [](int, int) { return kWhite; });
         },
         {"sk/font1.png: has no marker runs"}},
        {"font with too few markers",
         [](const fs::path& d) { WriteFont(d / "sk/font2.png", 40); },
         {"sk/font2.png: has 40 marker runs; the glyphs '!' to '~' need 95"}},
        {"font with blank glyphs",
         [](const fs::path& d) { WriteFont(d / "sk/font1.png", 95, "#z"); },
         {"sk/font1.png: glyph '#' has no visible pixels",
          "sk/font1.png: glyph 'z' has no visible pixels"}},
        {"pressed image of another size",
         [](const fs::path& d) { WritePlain(d / "sk/keyb-num-pressed.png", 240, 100); },
         {"sk/keyb-num-pressed.png: is 240x100 but sk/keyb-num.png is 240x104"}},
        {"keyboard too short for its keys",
         [](const fs::path& d) {
             // Both keyboard images get the same new size, otherwise the pressed one would be
             // reported as well. The height now differs from that of sk/keyb-char.png, which is
             // why the last expected line is there.
             WritePlain(d / "sk/keyb-num.png", 240, 90);
             WritePlain(d / "sk/keyb-num-pressed.png", 240, 90);
         },
         {"sk/keyb-num.png: key \"9\"", "sk/keyb-num.png: key \"0\"",
          "sk/keyb-num.png: key \"Backspace\"", "sk/keyb-num.png: key \"Enter\"",
          "sk/keyb-num.png: is 240x90 but sk/keyb-char.png"}},
        {"head without room for the hide key",
         [](const fs::path& d) {
             // The key starts at x 217 and is 23 wide, so it ends at 240, beyond the 230 columns.
             // Its 21 rows still fit in the 24.
             WritePlain(d / "sk/head.png", 230, 24);
             WritePlain(d / "sk/head-pressed.png", 230, 24);
         },
         {"sk/head.png: key \"HideHead\" (x 217, y 0, 23x21) lies outside the 230x24 image"}},
        {"clock too short for the date line",
         [](const fs::path& d) { WritePlain(d / "wdg_clock/bg.png", 240, 50); },
         {"wdg_clock/bg.png: is 50 rows high; the date line, 47 rows below its top"}},
        {"divider not screen wide",
         [](const fs::path& d) { WritePlain(d / "settings/delim1.png", 200, 3); },
         {"settings/delim1.png: is 200 pixels wide"}},
        {"close button reaching below the screen",
         [](const fs::path& d) {
             // From y 278 a button of 43 rows ends at 321, one row more than the screen has. The
             // pressed image is changed along with it to keep the sizes equal.
             WritePlain(d / "settings/but.png", 120, 43);
             WritePlain(d / "settings/butp.png", 120, 43);
         },
         {"settings/but.png: is 43 rows high; from y 278"}},
        {"arrow taller than its panel",
         [](const fs::path& d) { WritePlain(d / "wdg_unlock/arrow.png", 44, 60); },
         {"wdg_unlock/arrow.png: is 60 rows high; at row 17"}},
        {"settings button over the status line",
         [](const fs::path& d) {
             // From row 2 a button of 44 rows ends at 46, past row 42 where the status line
             // starts.
             WritePlain(d / "wdg_info/but.png", 104, 44);
             WritePlain(d / "wdg_info/butp.png", 104, 44);
         },
         {"wdg_info/but.png: is 44 rows high; at row 2 it covers the status line"}},
        {"wallpaper smaller than the screen",
         [](const fs::path& d) { WritePlain(d / "wallpaper.png", 200, 300); },
         {"wallpaper.png: is 200x300; it must cover the screen"}},
    };
    for (const BrokenTheme& c : cases) {
        SCOPED_TRACE(c.fault);
        // Every row starts from the intact theme, so faults do not add up and an unexpected
        // problem belongs to this row's fault.
        FreshCopy();
        c.breakIt(dir_);
        std::vector<std::string> problems = Check();
        // The counts can also differ because nothing was reported, so front() needs the guard
        // here. The assertion also keeps the index below within both lists.
        ASSERT_EQ(problems.size(), c.expected.size()) << (problems.empty() ? "" : problems.front());
        // Problems have to come in the listed order. Searching backwards from position 0 can match
        // at the start alone, which makes this a prefix test.
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].rfind(c.expected[i], 0), 0u)
                << problems[i] << "\nexpected: " << c.expected[i];
    }
}

TEST_F(ThemeCheckTest, EmptyDirectoryReportsEveryFileMissing) {
    fs::remove_all(dir_);
    // The directory itself exists, so the problems are about the files in it.
    fs::create_directories(dir_);
    std::vector<std::string> problems = Check();
    // These names are a sample from every part of the theme, looked up in any order.
    for (const char* name :
         {"wdg_clock/bg.png", "wdg_info/butp.png", "wdg_unlock/arrow.png", "settings/delim0.png",
          "sk/font1.png", "sk/keyb-bkg.png", "wallpaper.png"})
        EXPECT_NE(std::find(problems.begin(), problems.end(), std::string(name) + ": missing"),
                  problems.end())
            << name;
    // A missing file must not lead to further complaints, such as one about its size or its keys.
    for (const std::string& line : problems)
        EXPECT_NE(line.find(": missing"), std::string::npos) << line;
}

TEST_F(ThemeCheckTest, UnopenableFontIsReported) {
    // The theme itself is intact here. The font's problem has to come first in the list, and
    // whatever may follow it is left open.
    std::vector<std::string> problems = CheckTheme(dir_.string(), "/nonexistent/font.ttf");
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front(),
              "/nonexistent/font.ttf: cannot open this font to measure the text lines");
}

}  // namespace
