// A keyboard theme image far wider than the screen made every frame of the
// soft keyboard blit its background strips at thousands of columns off the
// screen (seconds per frame: the edit all but hung). A frame now blits about
// one strip per visible column, whatever the image's width, and looks the
// same where the screen shows it.
#include <gtest/gtest.h>

#include "real_function.h"
#include "test_sk_fixture.h"

namespace {
int blits = 0;
}  // namespace

// Counts the program's blits on the way to SDL's own.
extern "C" int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst,
                             SDL_Rect* dstRect) {
    static auto real =
        RealFunction<int (*)(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*)>("SDL_UpperBlit");
    ++blits;
    return real(src, srcRect, dst, dstRect);
}

namespace {
using namespace sk_test;

class WideKeyboardTheme : public SkTest, public ::testing::WithParamInterface<int> {};

TEST_P(WideKeyboardTheme, FrameBlitsOnlyColumnsThatShow) {
    ThemeSizes sizes;
    sizes.keybW = GetParam();
    FixtureTheme theme(sizes);
    ASSERT_TRUE(SK::Init());
    SK::Open();
    blits = 0;
    SK::RenderCore();
    // Two strips (head and keyboard), each at most once per screen column,
    // and a few dozen other images and glyphs.
    EXPECT_LE(blits, 2 * 240 + 200);
    // The keyboard's strip still fills the row under the keyboard image.
    EXPECT_EQ(PixelAt(screen, 0, 319), kKeybBkgColour) << "width " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Widths, WideKeyboardTheme, ::testing::Values(240, 2000, 8000));
}  // namespace
