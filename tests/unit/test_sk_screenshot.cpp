// The keyboard fully shown with the shipped theme, compared with a reference
// picture. With VORLA_UPDATE_REFERENCES=1 the picture becomes the reference.
#include <cstdlib>

#include "test_sk_fixture.h"

namespace {
using namespace sk_test;

// Draws one complete keyboard frame with the real theme and compares it pixel by pixel with a
// stored BMP. The test paints a fixed background, opens an edit, runs the slide-in on the fake
// clock and presses a key, so the picture is the same on each run. Depending on an environment
// variable, the result is either saved as the new reference or compared with it, and a mismatch
// leaves the drawn frame in a file for inspection.
constexpr int kTolerance = 2;  // per colour channel
const char* const kReference = "tests/reference/sk_keyboard_shown.bmp";

// Unset, empty and "0" mean no; any other value means yes, even "false".
bool UpdatingReferences() {
    const char* update = getenv("VORLA_UPDATE_REFERENCES");
    return update && *update && std::string(update) != "0";
}

// A lock screen stand-in: bands of colour the overlay dims.
void PaintBackground(SDL_Surface* screen) {
    // Red rises and blue falls down the screen while green alternates between 120 and 180; on 320
    // rows, the band at y 160 is (127, 120, 128).
    for (int y = 0; y < screen->h; y += 8) {
        const Uint8 shade = static_cast<Uint8>(y * 255 / screen->h);
        Fill(screen, Rgb{shade, Uint8(120 + (y / 8) % 2 * 60), Uint8(255 - shade)}, 0, y, screen->w,
             8);
    }
    Fill(screen, Rgb{250, 250, 250}, 40, 40, 160, 24);
}

using ScreenshotTest = SkTest;

TEST_F(ScreenshotTest, KeyboardFullyShownMatchesTheReference) {
    const std::string source = test_files::SourceDir();
    // The theme is found relative to the working directory, so this must come before Init.
    ASSERT_EQ(0, chdir(source.c_str()));
    ASSERT_TRUE(SK::Init()) << "the shipped theme under data/sk must load";
    SK::layoutLetter = 'N';
    SK::SetTitle("Light time");
    // Must be painted before Open, as the edit keeps the screen it starts over as its background.
    PaintBackground(screen);

    SK::state.text = "25";
    SK::Open();
    SK::RenderCore();
    for (int i = 0; i < 100 && SK::state.showing; ++i) {
        fake_clock::advance(40);
        SK::RenderCore();
    }
    ASSERT_FALSE(SK::state.showing);
    SK::DoAction(KeyIndex("5"));
    fake_clock::advance(40);
    SK::RenderCore();  // "255" with key "5" pressed

    const std::string reference = source + "/" + kReference;
    if (UpdatingReferences()) {
        ASSERT_EQ(0, SDL_SaveBMP(screen, reference.c_str()));
        printf("wrote %s\n", reference.c_str());
        // Leaves before the comparison, so an updating run checks just that the file could be
        // written.
        return;
    }
    SDL_Surface* expected = SDL_LoadBMP(reference.c_str());
    ASSERT_NE(nullptr, expected) << "no " << reference
                                 << "; create it with VORLA_UPDATE_REFERENCES=1";
    ASSERT_EQ(screen->w, expected->w);
    ASSERT_EQ(screen->h, expected->h);
    int differing = 0;
    std::string first;
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            const Rgb a = PixelAt(screen, x, y), e = PixelAt(expected, x, y);
            // The Uint8 channels are subtracted as int, so a negative difference is handled by
            // abs: 250 against 252 passes, against 253 counts.
            if (abs(a.r - e.r) > kTolerance || abs(a.g - e.g) > kTolerance ||
                abs(a.b - e.b) > kTolerance) {
                if (differing++ == 0) {
                    std::ostringstream where;
                    where << "at " << x << "," << y << ": " << a << " instead of " << e;
                    first = where.str();
                }
            }
        }
    }
    SDL_FreeSurface(expected);
    if (differing > 0) {
        const std::string actual = test_files::WorkPath("sk_keyboard_shown.actual.bmp");
        SDL_SaveBMP(screen, actual.c_str());
        ADD_FAILURE() << differing << " pixels differ, first " << first << "; this frame is in "
                      << actual;
    }
}
}  // namespace
