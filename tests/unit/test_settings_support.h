// Helpers shared by the settings page's tests: SDL on the dummy driver with
// the 240x320 screen, the test clock reset, and a list laid out with rows of
// chosen heights so that scrolling can be followed pixel by pixel.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_keys.h"
#include "drawing_layer.h"
#include "dummy_screen.h"
#include "fake_clock.h"
#include "globals.h"
#include "host_device.h"
#include "settings_list.h"

namespace settings_test {

// A page that never closes is a failure, not a wait without end: the alarm
// ends the test binary.
constexpr unsigned kHangGuardSeconds = 120;

// SDL video (the dummy driver) and SDL_ttf up with the program's screen
// surface; the clock at 0 and the simulated device fresh.
class ScreenTest : public test_screen::DummyScreenTest {
protected:
    void SetUp() override {
        alarm(kHangGuardSeconds);
        fake_clock::reset();
        host::resetSimulatedDevice();
        DummyScreenTest::SetUp();
    }
    void TearDown() override {
        fake_clock::reset();
        DummyScreenTest::TearDown();
        alarm(0);
    }
};

// Whether two surfaces hold the same picture, byte for byte.
inline bool SameImage(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->pitch != b->pitch) return false;
    return std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) == 0;
}

// Removes the configuration file so that every key reads its default.
inline void clearConfiguration() {
    std::remove(config.filePath().c_str());
    config.reload();
}

// The list rectangle of the controlled list.
constexpr int kListX = theme::kSettingsListX;
constexpr int kListY = 50;
constexpr int kListWidth = theme::kSettingsListWidth;
constexpr int kInnerTop = kListY + theme::kSettingsListInset;

// Lays `list` out at (kListX, kListY, kListWidth, height) with YesNo rows of the given
// heights and no text, over a plain backdrop, and draws it once so that the
// content height is known.
inline void layOut(SettingsList& list, SDL_Surface* backdrop, const std::vector<int>& rowHeights,
                   int height) {
    list.backdrop = backdrop;
    list.x = kListX;
    list.y = kListY;
    list.width = kListWidth;
    list.height = height;
    list.itemCount = static_cast<int>(rowHeights.size());
    for (size_t i = 0; i < rowHeights.size(); ++i) {
        list.items[i].owner = &list;
        list.items[i].kind = SettingKind::YesNo;
        list.items[i].rowHeight = rowHeights[i];
    }
    list.draw(ScreenSurface.screen);
}

// A press, a sideways motion just past the tap area that makes it a drag
// without scrolling, then the given vertical motions, which scroll; the
// finger is not lifted.
inline void dragBy(SettingsList& list, const std::vector<int>& deltas) {
    list.touchDown();
    list.touchMove(SettingsList::kTapSlop + 1, 0, 0);
    for (int d : deltas)
        list.touchMove(0, d, 0);
}

// Runs the flow one frame at a time as the page's loop does, and returns the
// scroll position after each frame. Gives up after `maxFrames`.
inline std::vector<int> runFlow(SettingsList& list, int maxFrames = 500) {
    std::vector<int> positions;
    while (list.flowing && static_cast<int>(positions.size()) < maxFrames) {
        list.selfFlow(true);
        positions.push_back(list.scrollPos);
    }
    return positions;
}

// The first of the ten keys the settings page writes that the configuration
// file lacks, as "GROUP/Key"; empty when all ten are there.
inline std::string FirstPageKeyMissing() {
    config.reload();
    const char* const written[][2] = {
        {"WDG_INFO", "StartupVisible"},
        {"WDG_UNLOCK", "StartupVisible"},
        {"SCREEN", "EnableFade"},
        {"SCREEN", "LCDOffSeconds"},
        {"FPS", "LightTime"},
        {"SETTINGS", "SlideSpeed"},
        {"SCREEN", "LightUpKey"},
        {"FONT", "Small"},
        {"FONT", "Normal"},
        {"FONT", "Big"},
    };
    const QString absent("absent");
    for (const auto& key : written) {
        if (config.readEntry(key[0], key[1], absent) == absent)
            return std::string(key[0]) + "/" + key[1];
    }
    return "";
}

}  // namespace settings_test
