// Shared by the soft keyboard's tests: the dummy video surface, a theme of
// plain-coloured images written to a temporary data/sk/ (the working
// directory moves there for the test), pixel reads and stdout capture.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dummy_screen.h"
#include "fake_clock.h"
#include "host_device.h"
#include "png_file.h"
#include "sk_internal.h"
#include "test_files.h"
#include "theme_geometry.h"

namespace sk_test {

struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kCyan{0, 255, 255};

// Colours of the fixture theme, all different from each other.
constexpr Rgb kBkgColour{40, 40, 40};
constexpr Rgb kTboxColour{230, 230, 230};
constexpr Rgb kHeadColour{20, 60, 160};
constexpr Rgb kHeadPressedColour{200, 60, 20};
constexpr Rgb kKeybCharColour{60, 120, 60};
constexpr Rgb kKeybCharPressedColour{90, 180, 90};
constexpr Rgb kKeybNumColour{100, 100, 140};
constexpr Rgb kKeybNumPressedColour{250, 200, 30};
constexpr Rgb kHeadBkgColour{10, 10, 90};
constexpr Rgb kKeybBkgColour{70, 30, 30};
constexpr Rgb kTextColour{5, 5, 5};
constexpr Rgb kTitleColour{240, 240, 120};
constexpr Rgb kFontBackground{1, 2, 3};  // bottom-left pixel: the fonts' transparent colour

// A 32-bit surface laid out like the converted theme images.
inline SDL_Surface* NewSurface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff,
                                0xff000000);
}

inline void Fill(SDL_Surface* s, Rgb c, int x = 0, int y = 0, int w = -1, int h = -1) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w < 0 ? s->w : w);
    r.h = static_cast<Uint16>(h < 0 ? s->h : h);
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

inline Rgb PixelAt(SDL_Surface* s, int x, int y) {
    SDL_LockSurface(s);
    Uint32 value = GetPixel(s, x, y);
    SDL_UnlockSurface(s);
    Rgb c;
    SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
    return c;
}

// A font image: a one-pixel cyan run before each of `glyphs` glyphs and after
// the last; glyph pixels in `ink` from row 1 to the row above the last; the
// last row in kFontBackground.
inline SDL_Surface* MakeFontImage(int glyphs, int glyphWidth, int height, Rgb ink) {
    SDL_Surface* image = NewSurface(1 + glyphs * (glyphWidth + 1), height);
    Fill(image, kFontBackground);
    for (int g = 0; g <= glyphs; ++g)
        Fill(image, kCyan, g * (glyphWidth + 1), 0, 1, 1);
    for (int g = 0; g < glyphs; ++g)
        Fill(image, ink, g * (glyphWidth + 1) + 1, 1, glyphWidth, height - 2);
    return image;
}

// Sizes of the fixture theme's images.
struct ThemeSizes {
    int headW = 240, headH = 30;
    int headBkgW = 1, headBkgH = 24;
    int tboxW = 200, tboxH = 40;
    int keybW = 240, keybH = 104;
    int keybBkgW = 1, keybBkgH = 110;
    int glyphWidth = 6;  // both fonts: '!' to '~', each glyph this wide
    int fontHeight = 12;
};

// The overlay has a magenta band, where the screen under it shows.
constexpr int kBkgWindowTop = 60;
constexpr int kBkgWindowBottom = 80;

// The head's middle is magenta, so that the title drawn under it shows.
constexpr int kHeadWindowLeft = 20;
constexpr int kHeadWindowRight = 200;

// Writes the twelve images (BMP data under .png names, which SDL_image
// recognises by content) into a temporary data/sk/, leaving out the names in
// `missing`, and works in that directory until destroyed.
class FixtureTheme {
public:
    explicit FixtureTheme(const ThemeSizes& sizes = ThemeSizes(),
                          std::set<std::string> missing = {})
        : missing_(std::move(missing)) {
        const std::string sk = dir_.path() + "/data/sk";
        mkdir((dir_.path() + "/data").c_str(), 0755);
        mkdir(sk.c_str(), 0755);
        const int glyphs = theme::kGlyphCount;
        Save("font1", MakeFontImage(glyphs, sizes.glyphWidth, sizes.fontHeight, kTextColour));
        Save("font2", MakeFontImage(glyphs, sizes.glyphWidth, sizes.fontHeight, kTitleColour));
        SDL_Surface* bkg = Solid(240, 320, kBkgColour);
        Fill(bkg, kMagenta, 0, kBkgWindowTop, 240, kBkgWindowBottom - kBkgWindowTop);
        Save("bkg", bkg);
        Save("tbox", Solid(sizes.tboxW, sizes.tboxH, kTboxColour));
        SDL_Surface* head = Solid(sizes.headW, sizes.headH, kHeadColour);
        Fill(head, kMagenta, kHeadWindowLeft, 2, kHeadWindowRight - kHeadWindowLeft,
             sizes.headH - 4);
        Save("head", head);
        Save("head-pressed", Solid(sizes.headW, sizes.headH, kHeadPressedColour));
        Save("keyb-char", Solid(sizes.keybW, sizes.keybH, kKeybCharColour));
        Save("keyb-char-pressed", Solid(sizes.keybW, sizes.keybH, kKeybCharPressedColour));
        Save("keyb-num", Solid(sizes.keybW, sizes.keybH, kKeybNumColour));
        Save("keyb-num-pressed", Solid(sizes.keybW, sizes.keybH, kKeybNumPressedColour));
        Save("head-bkg", Solid(sizes.headBkgW, sizes.headBkgH, kHeadBkgColour));
        Save("keyb-bkg", Solid(sizes.keybBkgW, sizes.keybBkgH, kKeybBkgColour));
    }

private:
    static SDL_Surface* Solid(int w, int h, Rgb c) {
        SDL_Surface* s = NewSurface(w, h);
        Fill(s, c);
        return s;
    }
    void Save(const std::string& name, SDL_Surface* image) {
        if (!missing_.count(name)) {
            const std::string path = dir_.path() + "/data/sk/" + name + ".png";
            EXPECT_EQ(0, png_file::Save(image, path)) << path;
        }
        SDL_FreeSurface(image);
    }

    test_files::TempDir dir_;
    test_files::ScopedWorkingDirectory inDir_{dir_.path()};
    std::set<std::string> missing_;
};

// Every test starts with the 240x320 dummy screen, the clock at 0, the
// simulated device reset, an empty event queue and the keyboard released.
class SkTest : public test_screen::DummyScreenTest {
protected:
    void SetUp() override {
        fake_clock::reset(0);
        host::resetSimulatedDevice();
        DummyScreenTest::SetUp();
        screen = ScreenSurface.screen;
        DrainEvents();
        SK::Release();
        SK::state = SK::State();
        SK::layoutLetter = 'C';
    }
    void TearDown() override {
        SK::Release();
        DummyScreenTest::TearDown();
    }

    static void DrainEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    SDL_Surface* screen = nullptr;
};

using test_files::CapturedStdout;

inline int CountOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// Index of the key with this label, 0 if none.
inline int KeyIndex(const std::string& label) {
    for (int i = 1; i <= SK::keyTable.keyCount; ++i) {
        if (SK::keyTable.keys[i].label == label) return i;
    }
    return 0;
}

// Centre of a key on the screen.
inline SDL_Event TapKey(const std::string& label) {
    const KeyRecord& key = SK::keyTable.keys[KeyIndex(label)];
    return fake_clock::touchDown(key.x + key.w / 2, key.y + key.h / 2);
}

}  // namespace sk_test
