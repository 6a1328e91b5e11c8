// The linux layer's one key table: what the keys of the keyboards and keypads
// it reads through evdev give the program. A keyboard's keys give the SDL key
// symbols SDL's console keyboard gives them with the kernel's default (US)
// keymap; a phone keypad's keys give the symbols the program's key names
// know (OK 13, Camera 19, Hang 27, Call 32, Vol+ 43, Vol- 45, Previous,
// Pause, Forward and Browser 111-114, the cursor keys 273-276). A key pressed
// while the keypad's modifier key is held gives the letter of "Mod + <key>"
// (a 97 to n 110) instead; the modifier alone gives nothing, nor does a key
// in no row.
#pragma once

#include <SDL.h>
#include <linux/input.h>

#include <map>
#include <string>

struct libevdev;

namespace keys {

// The modifier when none is configured.
constexpr int kDefaultModifier = KEY_FN;
// No key is the modifier.
constexpr int kNoModifier = -1;

// The SDL key symbol of a kernel key code pressed alone; SDLK_UNKNOWN for a
// code in no row.
SDLKey KeySymbol(int code);

// The letter a key whose symbol alone is `plain` gives with the modifier
// held; SDLK_UNKNOWN when it has none (it then gives `plain`).
SDLKey ModifiedSymbol(SDLKey plain);

// Whether some key, alone or with the modifier, gives the symbol.
bool CanBeSent(int sym);

// Reads the modifier: a kernel key name ("KEY_FN", "KEY_LEFTMETA"), a key
// code in decimal, or "none" (kNoModifier). False, and `modifier`
// unchanged, for anything else.
bool ParseModifier(const std::string& text, int& modifier);

// The modifier from VORLA_KEYPAD_MODIFIER, else KEYPAD / Modifier of the
// configuration file, else KEY_FN; one that cannot be read is reported on
// standard error and KEY_FN used.
int ConfiguredModifier();

// What the layer does with a device's keys: a keyboard that can switch
// consoles (Ctrl, Alt, F1) and a keypad (keys of the table, no absolute
// axes) are grabbed and read; a keypad with a power, sleep or suspend key is
// left to the system, whose power-key handling must go on seeing it. A
// keyboard that can switch consoles is grabbed even with a power key: left
// to the console, its Ctrl+Alt+Fn would unlock console switching.
enum class KeyUse { kNone, kKeyboard, kKeypad, kLeftToSystem };

KeyUse KeyUseOf(const libevdev* evdev);

// One device's keys as SDL key events. A release gives the symbol its press
// gave, whether or not the modifier is still held; a release whose press was
// not seen (the key was down when the device was opened) gives nothing.
class KeyReader {
public:
    explicit KeyReader(int modifier = kDefaultModifier);

    // A key press (value 1) or release (value 0) as an SDL key event in
    // `out`; false for auto-repeats, other event types, the modifier and
    // keys in no row.
    bool Feed(const input_event& event, SDL_Event& out);

private:
    SDLKey PressedSymbol(int code) const;

    int modifier_;
    bool modifierHeld_ = false;
    std::map<int, SDLKey> pressed_;  // the symbol each held key gave
};

}  // namespace keys
