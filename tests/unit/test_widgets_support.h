// Helpers shared by the lock-screen widget and dispatch tests: SDL on the
// dummy driver with the 240x320 screen, a theme of plain coloured images of
// known sizes in a scratch directory (the working directory while a test
// runs), a plain wallpaper, the configuration at its defaults, and the three
// widgets and the application's fields back to their empty state afterwards.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "clock_widget.h"
#include "config_keys.h"
#include "drawing_layer.h"
#include "dummy_screen.h"
#include "fake_clock.h"
#include "globals.h"
#include "host_device.h"
#include "info_panel.h"
#include "png_file.h"
#include "test_files.h"
#include "unlock_slider.h"

namespace widgets_test {

struct Color {
    Uint8 r, g, b;
};
constexpr Color kWallpaperColor{10, 20, 30};
constexpr Color kClockColor{200, 40, 40};
constexpr Color kInfoColor{40, 200, 40};
constexpr Color kButtonColor{40, 40, 200};
constexpr Color kButtonPressedColor{220, 220, 40};
constexpr Color kSliderColor{40, 200, 200};
constexpr Color kArrowColor{200, 40, 200};

struct ThemeImage {
    std::string name;
    int w, h;
    Color color;
};

// The fixture theme: panel 240x60, clock 200x80, slider 240x50, arrow 40x30,
// button 60x20.
inline std::vector<ThemeImage> FixtureTheme() {
    return {{"wdg_clock/bg.png", 200, 80, kClockColor},
            {"wdg_info/bg.png", 240, 60, kInfoColor},
            {"wdg_info/but.png", 60, 20, kButtonColor},
            {"wdg_info/butp.png", 60, 20, kButtonPressedColor},
            {"wdg_unlock/bg.png", 240, 50, kSliderColor},
            {"wdg_unlock/arrow.png", 40, 30, kArrowColor}};
}
constexpr int kClockW = 200, kClockH = 80;
constexpr int kInfoH = 60;
constexpr int kSliderH = 50;
constexpr int kArrowW = 40, kArrowH = 30;
constexpr int kButtonW = 60, kButtonH = 20;

inline SDL_Surface* SolidSurface(int w, int h, Color color) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, color.r, color.g, color.b));
    return s;
}

class WidgetTest : public test_screen::DummyScreenTest {
protected:
    void SetUp() override {
        fake_clock::reset();
        host::resetSimulatedDevice();
        UseDefaultConfiguration();
        inDir.emplace(dir.path());
        // No USB status file: the status line reads "Phone Locked".
        noUsbStatus.emplace("VORLA_USB_STATUS", dir.file("usbd-switch"));
        DummyScreenTest::SetUp();
        wallpaper = SolidSurface(kScreenWidth, kScreenHeight, kWallpaperColor);
        ScreenSurface.BlitTopLeft(wallpaper, ScreenSurface.screen);
    }

    void TearDown() override {
        unlockSlider.Reset();
        clockWidget.Reset();
        infoPanel.Reset();
        app.running = false;
        app.userActivity = false;
        app.lit = 1;
        app.lastMotionDx = app.lastMotionDy = 0;
        app.touchPace = TouchPace();
        app.touchStroke = TouchStroke();
        app.arrowPressedAtRest = false;
        ScreenSurface.FreeSurface(wallpaper);
        DummyScreenTest::TearDown();
        noUsbStatus.reset();
        inDir.reset();
        UseDefaultConfiguration();
        fake_clock::reset();
    }

    static void UseDefaultConfiguration() {
        std::remove(config.filePath().c_str());
        config.reload();
    }

    // Writes the theme's images into data/, leaving out the one named
    // `missing` (if any).
    void WriteTheme(const std::vector<ThemeImage>& images, const std::string& missing = "") {
        for (const char* sub : {"data", "data/wdg_clock", "data/wdg_info", "data/wdg_unlock"}) {
            mkdir(sub, 0755);
        }
        for (const ThemeImage& image : images) {
            if (image.name == missing) continue;
            SDL_Surface* s = SolidSurface(image.w, image.h, image.color);
            ASSERT_EQ(png_file::Save(s, "data/" + image.name), 0);
            SDL_FreeSurface(s);
        }
    }

    // The widgets created as at start-up, the clock at (clockX, clockY).
    void CreateWidgets(int clockX, int clockY) {
        clockWidget.Create(clockX, clockY, wallpaper);
        unlockSlider.Create(wallpaper);
        infoPanel.Create(wallpaper);
    }

    void CreateFixtureWidgets(int clockX = 20, int clockY = 120) {
        WriteTheme(FixtureTheme());
        CreateWidgets(clockX, clockY);
    }

    // Whether the screen shows `color` at (x, y), allowing for rounding in
    // the blits.
    static bool ShowsColor(int x, int y, Color color) {
        SDL_Surface* screen = ScreenSurface.screen;
        Uint32 pixel = static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x];
        Uint8 r, g, b;
        SDL_GetRGB(pixel, screen->format, &r, &g, &b);
        return std::abs(r - color.r) <= 2 && std::abs(g - color.g) <= 2 &&
               std::abs(b - color.b) <= 2;
    }

    test_files::TempDir dir;
    std::optional<test_files::ScopedWorkingDirectory> inDir;
    std::optional<test_files::ScopedEnv> noUsbStatus;
    SDL_Surface* wallpaper = nullptr;
};

}  // namespace widgets_test
