// The keyboard's theme images: loading, transparency, the screen copy, the
// release, and set-up failures.
#include "test_sk_fixture.h"

namespace {
using namespace sk_test;

// A name's position here is also its slot's position in Loaded(). The expected warnings are built
// by walking this list, so it must keep the order in which InitGraphics tries the files.
const char* const kLoadOrder[] = {"font1",     "font2",
                                  "bkg",       "tbox",
                                  "head",      "head-pressed",
                                  "keyb-char", "keyb-char-pressed",
                                  "keyb-num",  "keyb-num-pressed",
                                  "head-bkg",  "keyb-bkg"};

const std::string kInitError =
    "\n SK::InitGraphics() >> ERROR: Could not load all the theme images.\n";

std::string LoadWarning(const std::string& name) {
    return "\n SK::LoadImage() >> WARNING: Could not load the image: data/sk/" + name + ".png\n";
}

// The twelve slots, in load order, as loaded or not.
std::vector<bool> Loaded() {
    // Reads the shared state, so the result shows what the last InitGraphics or release left
    // there.
    const ThemeImages& i = SK::state.images;
    return {i.font1 != nullptr,    i.font2 != nullptr,
            i.bkg != nullptr,      i.tbox != nullptr,
            i.head != nullptr,     i.headPressed != nullptr,
            i.keybChar != nullptr, i.keybCharPressed != nullptr,
            i.keybNum != nullptr,  i.keybNumPressed != nullptr,
            i.headBkg != nullptr,  i.keybBkg != nullptr};
}

using ThemeImagesTest = SkTest;

TEST_F(ThemeImagesTest, AllTwelveImagesLoadQuietly) {
    FixtureTheme theme;
    bool ok = false;
    EXPECT_EQ("", CapturedStdout([&] { ok = SK::InitGraphics(); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<bool>(12, true), Loaded());
    // Two bounds for each run give 190 entries.
    EXPECT_EQ(2 * 95, SK::state.images.font1->boundCount);  // 94 glyphs, 95 runs
    EXPECT_EQ(200, SK::state.images.tbox->w);
}

TEST_F(ThemeImagesTest, OneMissingImageIsNamedOnceThenTheErrorFollows) {
    FixtureTheme theme(ThemeSizes(), {"tbox"});
    bool ok = true;
    const std::string out = CapturedStdout([&] { ok = SK::InitGraphics(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(LoadWarning("tbox") + kInitError, out);
    std::vector<bool> expected(12, true);
    // Slot 3 is "tbox" in kLoadOrder. The eight slots after it must be loaded as well, so one
    // failure does not end the loading early.
    expected[3] = false;
    EXPECT_EQ(expected, Loaded());  // the others stay loaded

    SK::ReleaseGraphics();
    EXPECT_EQ(std::vector<bool>(12, false), Loaded());
    // The second release finds only null slots. This works because the first one cleared each
    // pointer; a pointer left behind would be freed twice.
    SK::ReleaseGraphics();
    EXPECT_EQ(std::vector<bool>(12, false), Loaded());
}

TEST_F(ThemeImagesTest, EveryImageIsTriedInOrderWhenNoneLoads) {
    FixtureTheme theme(ThemeSizes(),
                       std::set<std::string>(std::begin(kLoadOrder), std::end(kLoadOrder)));
    bool ok = true;
    const std::string out = CapturedStdout([&] { ok = SK::InitGraphics(); });
    EXPECT_FALSE(ok);
    std::string expected;
    for (const char* name : kLoadOrder)
        expected += LoadWarning(name);
    EXPECT_EQ(expected + kInitError, out);
    EXPECT_EQ(std::vector<bool>(12, false), Loaded());
    SK::ReleaseGraphics();
}

TEST_F(ThemeImagesTest, MagentaIsTransparent) {
    FixtureTheme theme;
    SDL_Surface* head = SK::LoadImage("head");
    ASSERT_NE(nullptr, head);
    SDL_Surface* under = NewSurface(head->w, head->h);
    const Rgb blue{0, 0, 255};
    Fill(under, blue);
    SDL_BlitSurface(head, nullptr, under, nullptr);
    // Five columns inside the window the head's magenta was not copied, so the blue below shows;
    // five columns left of it the head covers the blue.
    EXPECT_EQ(blue, PixelAt(under, kHeadWindowLeft + 5, 10));
    EXPECT_EQ(kHeadColour, PixelAt(under, kHeadWindowLeft - 5, 10));
    SDL_FreeSurface(under);
    SDL_FreeSurface(head);
}

TEST_F(ThemeImagesTest, FontImagesDrawWithoutTheirBackground) {
    FixtureTheme theme;
    ASSERT_TRUE(SK::InitGraphics());
    SDL_Surface* target = NewSurface(40, 20);
    const Rgb blue{0, 0, 255};
    Fill(target, blue);
    // Source row r lands on target row r - 1: row 1 comes to 0, row 10 to 9, and row 11, the
    // background row, to 10. The glyph starts at column 10, so column 12 has its ink and column 9
    // does not.
    BitmapDrawText(target, SK::state.images.font1, 10, 0, "!");
    // The glyph's ink rows (source rows 1 to 10) and then its background row.
    EXPECT_EQ(kTextColour, PixelAt(target, 12, 0));
    EXPECT_EQ(kTextColour, PixelAt(target, 12, 9));
    EXPECT_EQ(blue, PixelAt(target, 12, 10));
    EXPECT_EQ(blue, PixelAt(target, 9, 0));  // the run's half before the glyph
    SDL_FreeSurface(target);
}

// A surface whose rows are padded: pitch larger than width x bytes.
struct PaddedSurface {
    // SDL_CreateRGBSurfaceFrom uses these bytes in place, so the vector must outlive the surface.
    // The destructor body frees the surface before the members are destroyed, which keeps that
    // order. Do not copy the struct: two destructors would free one surface.
    std::vector<Uint8> pixels;
    SDL_Surface* surface;
    PaddedSurface(int w, int h, int bytesPerPixel, int pitch) : pixels(pitch * h, 0xEE) {
        surface = SDL_CreateRGBSurfaceFrom(pixels.data(), w, h, 8 * bytesPerPixel, pitch, 0xff0000,
                                           0xff00, 0xff, 0);
    }
    ~PaddedSurface() { SDL_FreeSurface(surface); }
};

TEST_F(ThemeImagesTest, CopySurfaceCopiesRowByRow) {
    // The pixels fill 20 of 32, 9 of 12 and 21 of 40 bytes in a row. A copy made as one block of w
    // x h pixels would take padding for pixels from the second row on.
    const struct {
        int w, h, bytesPerPixel, pitch;
    } cases[] = {{5, 4, 4, 32}, {3, 5, 3, 12}, {7, 3, 3, 40}};
    for (const auto& c : cases) {
        PaddedSurface source(c.w, c.h, c.bytesPerPixel, c.pitch);
        ASSERT_NE(nullptr, source.surface);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // The largest values, 40 * 6 = 240 and 50 * 4 = 200, fit in a byte, so nothing
                // wraps and each pixel of a case has its own colour.
                Fill(source.surface, Rgb{Uint8(40 * x), Uint8(50 * y), Uint8(7 * x + y)}, x, y, 1,
                     1);
            }
        }
        SDL_Surface* copy = SK::CopySurface(source.surface);
        ASSERT_NE(nullptr, copy);
        ASSERT_EQ(c.w, copy->w);
        ASSERT_EQ(c.h, copy->h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                EXPECT_EQ(PixelAt(source.surface, x, y), PixelAt(copy, x, y))
                    << c.w << "x" << c.h << " pitch " << c.pitch << " at " << x << "," << y;
            }
        }
        SDL_FreeSurface(copy);
    }
    EXPECT_EQ(nullptr, SK::CopySurface(nullptr));
}

TEST_F(ThemeImagesTest, InitFailsWithoutAScreenAndEditReturnsAtOnce) {
    FixtureTheme theme;
    // Takes the screen away while the theme stays complete, so a missing image cannot be the
    // reason for Init to fail.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    bool ok = true;
    EXPECT_EQ(
        "SK::DetectScreenSurface >> ERROR: Could not detect the screen surface.\n\t\tTry setting "
        "it manually.\n",
        CapturedStdout([&] { ok = SK::Init(); }));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(SK::state.initialised);
    char buffer[56] = "42";
    SK::EditText(buffer);
    EXPECT_STREQ("42", buffer);
}

TEST_F(ThemeImagesTest, InitFailsWithAMissingImageAndEditLeavesTheTextAlone) {
    FixtureTheme theme(ThemeSizes(), {"keyb-num-pressed"});
    bool ok = true;
    const std::string out = CapturedStdout([&] { ok = SK::Init(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(LoadWarning("keyb-num-pressed") + kInitError, out);
    fake_clock::schedule(100, fake_clock::touchDown(30, 236));  // key "1", were the keyboard up
    SK::layoutLetter = 'N';
    char buffer[56] = "7";
    SK::EditText(buffer);
    EXPECT_STREQ("7", buffer);
    // No time waited and no vibration: EditText returned at once and took no key press from the
    // scheduled touch.
    EXPECT_EQ(0u, fake_clock::waitedMs());
    EXPECT_EQ(0, host::simulatedDevice().vibrations);
    SK::Release();
    SK::Release();
    EXPECT_EQ(std::vector<bool>(12, false), Loaded());
}

TEST_F(ThemeImagesTest, RepeatedInitReplacesTheImagesAndClearsTheTitle) {
    FixtureTheme theme;
    ASSERT_TRUE(SK::Init());
    SK::SetTitle("Light time");
    // There is no Release in between: the second Init has to cope with loaded images and a title
    // already set.
    ASSERT_TRUE(SK::Init());
    EXPECT_TRUE(SK::state.initialised);
    EXPECT_EQ(std::vector<bool>(12, true), Loaded());
    EXPECT_EQ("", SK::state.title);
    SK::Release();
    EXPECT_FALSE(SK::state.initialised);
    EXPECT_EQ(std::vector<bool>(12, false), Loaded());
}
}  // namespace
