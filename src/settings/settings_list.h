// The scrolling list of the settings page, with kinetic scrolling.
#pragma once

#include <SDL.h>

#include "drawing_layer.h"
#include "setting_item.h"

class SettingsList {
public:
    SettingsList() = default;
    ~SettingsList();
    SettingsList(const SettingsList&) = delete;
    SettingsList& operator=(const SettingsList&) = delete;

    SDL_Surface* backdrop = nullptr;  // not owned
    SDL_Surface* divider = nullptr;
    SettingItem items[20];
    TextFont* font = nullptr;
    bool tracking = false;
    bool dragging = false;
    bool flowing = false;
    bool atEdge = false;
    int x = 0, y = 0, width = 0, height = 0;
    int scrollPos = 0;
    int contentHeight = 0;
    int flowSpeed = 0;
    int recentDeltas[3] = {0, 0, 0};
    // When the finger made each of recentDeltas, on the monotonic clock.
    Uint32 recentTimes[3] = {0, 0, 0};
    int deltaCount = 0;
    int itemCount = 0;
    bool pressStoppedGlide = false;  // the press stopped a moving list: no tap
    int fingerDx = 0, fingerDy = 0;  // the finger's offset from where it pressed
    Uint32 motionMs = 0;             // when the motion being followed was made

    void init(SDL_Surface* backdrop, int x, int y, int width, int height);
    // Writes every row built to the configuration, changed or not, in one
    // save; the destructor does it too.
    void save() const;
    void draw(SDL_Surface* target);
    // The whole page as it shows while nothing covers it: the page the list
    // lies on (its backdrop), the list drawn over it.
    void drawPage(SDL_Surface* target);
    // Where draw puts the rows: the list's rectangle less its inset.
    SDL_Rect rowsArea() const;
    void scrollBy(int delta, bool update);
    void selfFlow(bool go);
    bool contains(int px, int py) const;
    void touchDown();
    // Any pointer motion, by its relative move, made at `ms` (monotonic
    // clock), and any release, made at `ms`.
    void touchMove(int xrel, int yrel, Uint32 ms);
    void touchUp(int releaseY, Uint32 ms);
    // The touch in progress taps no row when it is released.
    void dropTap();

    // The rows built, never more than the slots.
    int rowCount() const;
    // A line of text in the list's font and the configured colour; null when
    // the font is missing or the text cannot be rendered.
    SDL_Surface* renderText(const char* text) const;

    // Scroll limits for the current content height.
    static constexpr int kOverscroll = 25;
    // A finger that moves farther than this from where it pressed drags the
    // list; one that stays within it taps (a few pixels, as touch systems
    // commonly allow for an unsteady finger).
    static constexpr int kTapSlop = 8;
    // The glide after a drag takes its speed from the motions of this many
    // milliseconds before the release: a finger that rested before lifting
    // leaves the list where it is.
    static constexpr int kGlideWindowMs = 100;
    int upperHardLimit() const { return contentHeight - height + 35; }
    int upperRestLimit() const { return contentHeight - height + 10; }

private:
    bool rowHidden(int top, int rowHeight) const;
    bool fingerLeftTapArea() const;
    int rowAt(int releaseY) const;
    void recordDelta(int delta);
    void dropDeltasBefore(Uint32 releaseMs);
    void stopFlow();
    void springBack();
};
