// The drawing layer: surfaces, images, fonts and text over SDL 1.2,
// SDL_image and SDL_ttf, and the full-screen slide transition. One global
// instance, ScreenSurface, whose member `screen` is the 240x320, 32-bit video
// surface (null until start-up sets the video mode).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include "theme_geometry.h"

// A font of the drawing layer: a TrueType file in one size. Its face (the
// FreeType tables SDL_ttf copies from the file, about 100 KiB a size, and
// what rendering builds on it) is open only from the first text measured or
// rendered until the program next sleeps (CloseFontFaces): a still screen
// holds none. The face is opened from the file again for the next text.
struct TextFont {
    std::string path;
    int size = 0;
    int ascent = 0;
    int users = 0;
    TTF_Font* face = nullptr;
};

enum SlideDirection {
    SlideFromRight = 1,
    SlideFromLeft = 2,
    SlideFromBottom = 3,
    SlideFromTop = 4
};

// A few areas of the screen, kept as at most kMax rectangles: an area that
// overlaps one already kept is merged into it, and one more than kMax
// merges them all into the rectangle around them.
class ScreenAreas {
public:
    static constexpr int kMax = 4;
    void Add(SDL_Rect area);
    // Drops every kept rectangle that `pushed` covers whole.
    void DropCoveredBy(const SDL_Rect& pushed);
    void Clear() { count = 0; }
    bool Empty() const { return count == 0; }
    int Count() const { return count; }
    SDL_Rect* Rects() { return rects; }

private:
    SDL_Rect rects[kMax + 1] = {};
    int count = 0;
};

class DrawingLayer {
public:
    SDL_Surface* screen = nullptr;

    SDL_Surface* CreateSurface(int width, int height, int alpha);
    int ClearSurface(SDL_Surface* surface);
    int Blit(int x, int y, SDL_Surface* source, SDL_Surface* destination,
             SDL_Rect* sourceRect = nullptr);
    int BlitCenteredX(int y, SDL_Surface* source, SDL_Surface* destination,
                      SDL_Rect* sourceRect = nullptr);
    int BlitTopLeft(SDL_Surface* source, SDL_Surface* destination, SDL_Rect* sourceRect = nullptr);
    SDL_Surface* DuplicateSurface(SDL_Surface* source);
    static SDL_Rect MakeRect(int x, int y, int w, int h);
    bool Flip(SDL_Surface* surface);
    bool UpdateRect(SDL_Surface* surface, int x, int y, int w, int h);
    // Whether the screen holds drawing that the display does not show yet:
    // drawn since the last frame and not pushed since (on a display that
    // flips between two buffers, only a frame shows it).
    bool ScreenChanged() const { return !unshown.Empty(); }
    // Shows that drawing with a frame (Flip); a screen as shown pushes
    // nothing.
    void ShowScreenChanges();
    // From HoldPushes to PushHeld the rectangles pushed to the screen are
    // collected, and PushHeld pushes them all in one update.
    void HoldPushes();
    void PushHeld();
    // Whether the library shows a push only at a later pump of its event
    // queue, once enough time has passed since its last frame, instead of at
    // once: SDL 1.2 on SDL 2 (sdl12-compat) does. There a push followed by a
    // sleep outside SDL would not show until the sleep ends.
    bool pushesShowLate = LibraryShowsPushesLate();
    // The longest time a library that shows pushes late takes between two
    // frames, and so the time after its last frame from which on a pump shows
    // what was pushed: its frame interval at the 60 Hz of X servers and phone
    // panels (and that it takes when the display reports no rate), rounded
    // up.
    static constexpr int kLateShowMs = 17;
    // Pumps SDL's event queue (SDL_PumpEvents): on a library that shows
    // pushes late, a pump late enough shows them.
    void PumpEvents();
    // Notes a pump of SDL's event queue made at `atMs` (NowMs) by another
    // call (SDL_PollEvent, SDL_WaitEvent).
    void NotePumped(Uint32 atMs);
    // How long a sleep outside SDL may last before a pump must show what was
    // pushed: -1 when nothing waits to be shown (with a library that shows
    // pushes at once, never), else the milliseconds until a pump surely
    // shows it (0: now). One pump then shows it, without another copy of the
    // frame.
    int PushesShowWithinMs() const;
    static bool LibraryShowsPushesLate();
    void FreeSurface(SDL_Surface* surface);
    // A theme image of data/, decoded here, converted for the display.
    SDL_Surface* LoadImageFile(const char* path);
    // The wallpaper, decoded by the wallpaper helper, converted the same way.
    SDL_Surface* LoadWallpaperFile(const char* path);
    // The font in that size; null when its file cannot be opened as a font.
    TextFont* LoadFont(const char* path, int size);
    // The rows from a line's top to its baseline; 0 without a font.
    static int FontAscent(const TextFont* font);
    // The font's open face, opened again from its file when it was closed;
    // null without a font or when the file no longer opens. Valid until
    // CloseFontFaces.
    TTF_Font* FontFace(TextFont* font);
    // The width of text in the font; 0 when it cannot be measured.
    int TextWidth(TextFont* font, const char* text);
    SDL_Surface* RenderText(TextFont* font, const char* text, int r, int g, int b);
    void CloseFont(TextFont* font);
    // Closes every open face (the fonts stay) and gives their memory back;
    // called before the program sleeps.
    void CloseFontFaces();
    // Slides incoming over what target shows; `shown`, when given, is a copy
    // of what target shows that the caller holds (otherwise one is made).
    void SlideScreen(int direction, SDL_Surface* incoming, SDL_Surface* target,
                     SDL_Surface* shown = nullptr);

    // A missing image or text counts as 0x0: it has no size and draws nothing.
    static int Width(const SDL_Surface* surface) { return surface ? surface->w : 0; }
    static int Height(const SDL_Surface* surface) { return surface ? surface->h : 0; }

private:
    std::vector<std::unique_ptr<TextFont>> fonts;
    bool facesOpen = false;
    ScreenAreas unshown;  // drawn on the screen, not shown yet
    ScreenAreas held;     // pushed while pushes are held
    bool holding = false;
    bool pushesWaiting = false;  // pushed since the last frame, maybe not shown
    // The last time the library may have shown a frame (NowMs), and that
    // time as it was before the last push: the library last showed one no
    // later than that unless it has shown the push already, so a pump
    // kLateShowMs after it shows the push.
    Uint32 mayHaveShownMs = 0;
    Uint32 shownBeforePushMs = 0;
    void NotePushed();
    void NoteShown(const SDL_Rect& pushed);
};

extern DrawingLayer ScreenSurface;

// The owner of a temporary surface: it is freed (DrawingLayer::FreeSurface)
// on every way out of the scope that holds it.
struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { ScreenSurface.FreeSurface(surface); }
};
using ScopedSurface = std::unique_ptr<SDL_Surface, SurfaceFreer>;

// `image` in the screen's format, in the form that draws the same pixels
// with the least work: without alpha when every pixel covers what lies under
// it, with a colour key when every pixel covers or is clear, and with its
// alpha channel otherwise (a colour key of `image` counts as clear pixels).
// `image` stays the caller's; null when SDL cannot convert it.
SDL_Surface* ConvertForDisplay(SDL_Surface* image);

// Theme image paths: "data/" + name, relative to the working directory.
constexpr const char* kDataDir = "data";
// Loads the theme image `name` (for example "wdg_clock/bg.png").
SDL_Surface* LoadThemeImage(const char* name);

using theme::kScreenHeight;
using theme::kScreenWidth;
// UpdateRect of (x, y, w, h) clipped to the screen; nothing when empty.
void UpdateScreenRect(int x, int y, int w, int h);

// Every hit test includes all four edges of its rectangle.
inline bool PointOnRect(int px, int py, int x, int y, int w, int h) {
    return x <= px && px <= x + w && y <= py && py <= y + h;
}

// Whether the SDL 1.2 the program runs on is sdl12-compat, SDL 1.2 on SDL 2
// (told by the linked library's version, 1.2.50 and up), rather than the
// classic library.
bool LinkedLibraryIsOnSdl2();
