// The soft keyboard's internals: bitmap fonts, theme images, placements of
// its three parts, the key table, the edit state and the slide animations.
// Only the keyboard's own sources and its tests include this header.
#pragma once

#include <SDL.h>

#include <string>

#include "sk.h"
#include "stopwatch.h"

// ---- Bitmap fonts ----------------------------------------------------------
// A font image's top row holds runs of cyan marker pixels; glyph g (character
// 33 + g) lies between the end of run g and the start of run g + 1.
constexpr int kMaxFontBounds = 512;  // 256 runs, two entries per run

struct BitmapFont {
    SDL_Surface* image;          // owned by the font
    int bounds[kMaxFontBounds];  // run r: [2r] first column, [2r+1] one past its end
    int boundCount;              // entries of bounds that were filled
};

// Takes ownership of image; a null image gives null.
BitmapFont* MakeBitmapFont(SDL_Surface* image);
// Frees the image and the font; a null font is ignored.
void FreeBitmapFont(BitmapFont* font);
// Width in pixels of text; 0 for a null font or text, or a font without glyph 0.
int BitmapTextWidth(const BitmapFont* font, const char* text);
// Line height: the image height less the marker row.
int BitmapTextHeight(const BitmapFont* font);
// Draws text with its left edge at x and its top at y; stops before a
// character that would start past the target's width.
void BitmapDrawText(SDL_Surface* target, const BitmapFont* font, int x, int y, const char* text);
// Raw pixel value at (X, Y); the caller locks the surface and stays inside it.
Uint32 GetPixel(SDL_Surface* Surface, int X, int Y);
// Sets key as image's colour key and makes the pixels of that colour fully
// transparent: SDL ignores a colour key on an image with an alpha channel.
void SetTransparentColour(SDL_Surface* image, Uint32 key);

// ---- Key table ---------------------------------------------------------------
struct KeyRecord {
    int x = 0;  // screen rectangle, fixed when the table is built
    int y = 0;
    int w = 0;
    int h = 0;
    int code = 0;                    // character code, 8 Backspace, 13 Enter, 0 head key
    char kind = 0;                   // 'H' head key, 'K' keyboard key
    std::string label;               // key name; for a control key the name of its action
    std::string keyText;             // text a typing key appends
    SDL_Rect imageRect{0, 0, 0, 0};  // the key's rectangle inside its image
};

constexpr int kKeyTableSize = 100;  // index 0 unused: at most 99 keys

struct KeyTable {
    KeyRecord keys[kKeyTableSize];
    int keyCount = 0;
    int headFirst = 1, headLast = 0;
    int charFirst = 1, charLast = 0;
    int numFirst = 1, numLast = 0;
};

// ---- Edit state ----------------------------------------------------------------
constexpr int kMaxTextLength = 55;  // text and title; buffers hold 56 bytes
constexpr int kFramesPerSecond = 25;
constexpr int kHeadSpeed = 60;  // pixels per second
constexpr int kTextBoxSpeed = 600;
constexpr int kKeyboardSpeed = 210;

// Current and rest position of one of the three parts, and its slide speed.
struct PartPlace {
    int x = 0, y = 0;
    int restX = 0, restY = 0;
    int speed = 0;
};

// The twelve theme images, in the order they are loaded.
struct ThemeImages {
    BitmapFont* font1 = nullptr;  // edited text
    BitmapFont* font2 = nullptr;  // title
    SDL_Surface* bkg = nullptr;   // overlay on the screen copy
    SDL_Surface* tbox = nullptr;
    SDL_Surface* head = nullptr;
    SDL_Surface* headPressed = nullptr;
    SDL_Surface* keybChar = nullptr;  // also fixes the keyboard's size and place
    SDL_Surface* keybCharPressed = nullptr;
    SDL_Surface* keybNum = nullptr;
    SDL_Surface* keybNumPressed = nullptr;
    SDL_Surface* headBkg = nullptr;  // its height is how far the head slides
    SDL_Surface* keybBkg = nullptr;
};

namespace SK {
// A background strip repeated across the screen from `margin` to the width -
// `margin`; `row` is it drawn once across a row of the screen's width, when
// the strip is opaque (null otherwise, or without a strip).
struct RepeatedStrip {
    SDL_Surface* strip = nullptr;  // one of the theme images, not owned
    int margin = 0;
    SDL_Surface* row = nullptr;
};

// What a slide moves: one part or all three.
enum class Part { Keyboard, Head, TextBox, All };

struct State {
    bool initialised = false;
    bool active = false;
    std::string text;             // at most kMaxTextLength characters
    std::string title;            // likewise
    int pressedKey = 0;           // key shown pressed on the next frame, 0 none
    bool snapshotPending = true;  // next frame takes the snapshot, starts the slide-in
    bool showing = false;         // a slide-in of all parts runs
    bool hiding = false;          // a slide-out runs (of the head alone or of all)
    bool closeRequested = false;  // the running slide-out ends the edit
    bool hideHeadRequested = false;
    bool headHidden = false;
    // The last frame shows what the next would draw: nothing slides, no key
    // shows pressed and no touch came since.
    bool frameStill = false;
    Stopwatch animClock;

    SDL_Surface* screen = nullptr;  // the video surface, not owned
    SDL_Surface* snapshot = nullptr;
    ThemeImages images;
    RepeatedStrip headStrip, keyboardStrip;

    PartPlace head, textBox, keyboard;
};

extern State state;
extern KeyTable keyTable;

// Theme and graphics.
bool DetectScreenSurface();
SDL_Surface* LoadImage(const char* name);
SDL_Surface* CopySurface(SDL_Surface* src);
// Lays "bkg" over the snapshot at (0, 0), then frees it (loaded again for the
// next snapshot).
void LayOverlay(SDL_Surface* snapshot);
bool InitGraphics();
void ReleaseGraphics();

// Layouts and key table.
void SetupGeometry();
void AddKey(char kind, const char* label, int relX, int relY, int w, int h, int code,
            const char* keyText);
void BuildLayouts();
// Where the key at index is drawn now: the table holds its rectangle with its
// part at rest, and the part may be sliding. A touch types the key drawn
// under it, so hit tests and the pressed look both use this rectangle.
SDL_Rect KeyAsDrawn(const KeyRecord& key);
// The text box's y between the head and the keyboard at rest, and its y when
// no head is shown; every frame works out which applies.
int TextBoxYBelowHead();
int TextBoxYWithoutHead();

// Input and actions.
void Open();
// False when the edit was dropped: no one touched the keyboard for the
// settings page's light time (page_light.h).
bool RunLoop();
// True when the touch did something: a key performed or the edit closing.
bool HandleTouch(int x, int y);
void DoAction(int index);
void RequestClose();

// Rendering and animations.
void RenderCore();
void SlideIn(Part part);
void SlideOut(Part part);
void EndSlide(Part part);
void DrawKey(int index, bool pressed);
// The head's and the keyboard's background strips, each drawn once into a
// row of the screen's width where it is opaque (with the theme loaded and the
// screen known); ReleaseGraphics frees the rows.
void RepeatStrips();
void ReleaseRepeatedStrips();
}  // namespace SK
