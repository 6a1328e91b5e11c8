#include "key_table.h"

#include <libevdev/libevdev.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "zconfig.h"

namespace keys {
namespace {

// A keyboard's keys, as SDL's console keyboard gives them with the kernel's
// default (US) keymap: Escape 27, Return 13, the letters 97-122, the cursor
// keys 273-276 ...
constexpr std::pair<int, SDLKey> kKeyboard[] = {
    {KEY_ESC, SDLK_ESCAPE},
    {KEY_1, SDLK_1},
    {KEY_2, SDLK_2},
    {KEY_3, SDLK_3},
    {KEY_4, SDLK_4},
    {KEY_5, SDLK_5},
    {KEY_6, SDLK_6},
    {KEY_7, SDLK_7},
    {KEY_8, SDLK_8},
    {KEY_9, SDLK_9},
    {KEY_0, SDLK_0},
    {KEY_MINUS, SDLK_MINUS},
    {KEY_EQUAL, SDLK_EQUALS},
    {KEY_BACKSPACE, SDLK_BACKSPACE},
    {KEY_TAB, SDLK_TAB},
    {KEY_Q, SDLK_q},
    {KEY_W, SDLK_w},
    {KEY_E, SDLK_e},
    {KEY_R, SDLK_r},
    {KEY_T, SDLK_t},
    {KEY_Y, SDLK_y},
    {KEY_U, SDLK_u},
    {KEY_I, SDLK_i},
    {KEY_O, SDLK_o},
    {KEY_P, SDLK_p},
    {KEY_LEFTBRACE, SDLK_LEFTBRACKET},
    {KEY_RIGHTBRACE, SDLK_RIGHTBRACKET},
    {KEY_ENTER, SDLK_RETURN},
    {KEY_LEFTCTRL, SDLK_LCTRL},
    {KEY_A, SDLK_a},
    {KEY_S, SDLK_s},
    {KEY_D, SDLK_d},
    {KEY_F, SDLK_f},
    {KEY_G, SDLK_g},
    {KEY_H, SDLK_h},
    {KEY_J, SDLK_j},
    {KEY_K, SDLK_k},
    {KEY_L, SDLK_l},
    {KEY_SEMICOLON, SDLK_SEMICOLON},
    {KEY_APOSTROPHE, SDLK_QUOTE},
    {KEY_GRAVE, SDLK_BACKQUOTE},
    {KEY_LEFTSHIFT, SDLK_LSHIFT},
    {KEY_BACKSLASH, SDLK_BACKSLASH},
    {KEY_Z, SDLK_z},
    {KEY_X, SDLK_x},
    {KEY_C, SDLK_c},
    {KEY_V, SDLK_v},
    {KEY_B, SDLK_b},
    {KEY_N, SDLK_n},
    {KEY_M, SDLK_m},
    {KEY_COMMA, SDLK_COMMA},
    {KEY_DOT, SDLK_PERIOD},
    {KEY_SLASH, SDLK_SLASH},
    {KEY_RIGHTSHIFT, SDLK_RSHIFT},
    {KEY_KPASTERISK, SDLK_KP_MULTIPLY},
    {KEY_LEFTALT, SDLK_LALT},
    {KEY_SPACE, SDLK_SPACE},
    {KEY_CAPSLOCK, SDLK_CAPSLOCK},
    {KEY_F1, SDLK_F1},
    {KEY_F2, SDLK_F2},
    {KEY_F3, SDLK_F3},
    {KEY_F4, SDLK_F4},
    {KEY_F5, SDLK_F5},
    {KEY_F6, SDLK_F6},
    {KEY_F7, SDLK_F7},
    {KEY_F8, SDLK_F8},
    {KEY_F9, SDLK_F9},
    {KEY_F10, SDLK_F10},
    {KEY_NUMLOCK, SDLK_NUMLOCK},
    {KEY_SCROLLLOCK, SDLK_SCROLLOCK},
    {KEY_KP7, SDLK_KP7},
    {KEY_KP8, SDLK_KP8},
    {KEY_KP9, SDLK_KP9},
    {KEY_KPMINUS, SDLK_KP_MINUS},
    {KEY_KP4, SDLK_KP4},
    {KEY_KP5, SDLK_KP5},
    {KEY_KP6, SDLK_KP6},
    {KEY_KPPLUS, SDLK_KP_PLUS},
    {KEY_KP1, SDLK_KP1},
    {KEY_KP2, SDLK_KP2},
    {KEY_KP3, SDLK_KP3},
    {KEY_KP0, SDLK_KP0},
    {KEY_KPDOT, SDLK_KP_PERIOD},
    {KEY_F11, SDLK_F11},
    {KEY_F12, SDLK_F12},
    {KEY_KPENTER, SDLK_KP_ENTER},
    {KEY_RIGHTCTRL, SDLK_RCTRL},
    {KEY_KPSLASH, SDLK_KP_DIVIDE},
    {KEY_SYSRQ, SDLK_PRINT},
    {KEY_RIGHTALT, SDLK_RALT},
    {KEY_HOME, SDLK_HOME},
    {KEY_UP, SDLK_UP},
    {KEY_PAGEUP, SDLK_PAGEUP},
    {KEY_LEFT, SDLK_LEFT},
    {KEY_RIGHT, SDLK_RIGHT},
    {KEY_DOWN, SDLK_DOWN},
    {KEY_PAGEDOWN, SDLK_PAGEDOWN},
    {KEY_INSERT, SDLK_INSERT},
    {KEY_DELETE, SDLK_DELETE},
    {KEY_KPEQUAL, SDLK_KP_EQUALS},
    {KEY_PAUSE, SDLK_PAUSE},
    {KEY_LEFTMETA, SDLK_LSUPER},
    {KEY_RIGHTMETA, SDLK_RSUPER},
    {KEY_COMPOSE, SDLK_MENU},
};

// A phone keypad's keys, with the symbols of the program's key names: OK 13,
// Camera 19, Hang 27, Call 32, Vol+ 43, Vol- 45, Previous o, Pause p,
// Forward q, Browser r. The End key is the phone's red (hang-up) key here,
// not a keyboard's End.
constexpr std::pair<int, SDLKey> kKeypad[] = {
    {KEY_OK, SDLK_RETURN},     {KEY_SELECT, SDLK_RETURN},       {KEY_CAMERA, SDLK_PAUSE},
    {KEY_END, SDLK_ESCAPE},    {KEY_HANGUP_PHONE, SDLK_ESCAPE}, {KEY_BACK, SDLK_ESCAPE},
    {KEY_SEND, SDLK_SPACE},    {KEY_PICKUP_PHONE, SDLK_SPACE},  {KEY_PHONE, SDLK_SPACE},
    {KEY_VOLUMEUP, SDLK_PLUS}, {KEY_VOLUMEDOWN, SDLK_MINUS},    {KEY_PREVIOUSSONG, SDLK_o},
    {KEY_PLAYPAUSE, SDLK_p},   {KEY_NEXTSONG, SDLK_q},          {KEY_WWW, SDLK_r},
};

// With the modifier held: the letter of "Mod + <name>", by the symbol the
// key gives alone.
constexpr std::pair<SDLKey, SDLKey> kModified[] = {
    {SDLK_ESCAPE, SDLK_a}, {SDLK_RETURN, SDLK_b}, {SDLK_PLUS, SDLK_c}, {SDLK_MINUS, SDLK_d},
    {SDLK_PAUSE, SDLK_e},  {SDLK_SPACE, SDLK_f},  {SDLK_UP, SDLK_g},   {SDLK_DOWN, SDLK_h},
    {SDLK_LEFT, SDLK_i},   {SDLK_RIGHT, SDLK_j},  {SDLK_o, SDLK_k},    {SDLK_p, SDLK_l},
    {SDLK_q, SDLK_m},      {SDLK_r, SDLK_n},
};

template <typename Key, size_t N>
SDLKey Lookup(const std::pair<Key, SDLKey> (&rows)[N], Key key) {
    for (const auto& [from, symbol] : rows) {
        if (from == key) return symbol;
    }
    return SDLK_UNKNOWN;
}

template <typename Key, size_t N>
bool Gives(const std::pair<Key, SDLKey> (&rows)[N], int sym) {
    for (const auto& row : rows) {
        if (row.second == sym) return true;
    }
    return false;
}

SDL_Event KeyEvent(bool pressed, int code, SDLKey symbol) {
    SDL_Event out{};
    out.key.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    out.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    // SDL 1.2's scancode has 8 bits: the codes above are none.
    out.key.keysym.scancode = static_cast<Uint8>(code <= 0xff ? code : 0);
    out.key.keysym.sym = symbol;
    return out;
}

bool HasKey(const libevdev* evdev, unsigned int code) {
    return libevdev_has_event_code(evdev, EV_KEY, code);
}

bool SwitchesConsoles(const libevdev* evdev) {
    return (HasKey(evdev, KEY_LEFTCTRL) || HasKey(evdev, KEY_RIGHTCTRL)) &&
           (HasKey(evdev, KEY_LEFTALT) || HasKey(evdev, KEY_RIGHTALT)) && HasKey(evdev, KEY_F1);
}

bool IsKeypad(const libevdev* evdev) {
    if (libevdev_has_event_type(evdev, EV_ABS)) return false;
    for (unsigned int code = 0; code <= KEY_MAX; ++code) {
        if (HasKey(evdev, code) && KeySymbol(static_cast<int>(code)) != SDLK_UNKNOWN) return true;
    }
    return false;
}

bool CarriesPowerKey(const libevdev* evdev) {
    return HasKey(evdev, KEY_POWER) || HasKey(evdev, KEY_SLEEP) || HasKey(evdev, KEY_SUSPEND);
}

}  // namespace

SDLKey KeySymbol(int code) {
    const SDLKey keyboard = Lookup(kKeyboard, code);
    return keyboard != SDLK_UNKNOWN ? keyboard : Lookup(kKeypad, code);
}

SDLKey ModifiedSymbol(SDLKey plain) {
    return Lookup(kModified, plain);
}

bool CanBeSent(int sym) {
    return sym != SDLK_UNKNOWN &&
           (Gives(kKeyboard, sym) || Gives(kKeypad, sym) || Gives(kModified, sym));
}

bool ParseModifier(const std::string& text, int& modifier) {
    if (text == "none") {
        modifier = kNoModifier;
        return true;
    }
    char* end = nullptr;
    const long code = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0') {
        if (code < 0 || code > KEY_MAX) return false;
        modifier = static_cast<int>(code);
        return true;
    }
    const int named = libevdev_event_code_from_name(EV_KEY, text.c_str());
    if (named < 0) return false;
    modifier = named;
    return true;
}

int ConfiguredModifier() {
    const char* named = std::getenv("VORLA_KEYPAD_MODIFIER");
    std::string text;
    if (named && *named) {
        text = named;
    } else {
        const ZConfig config("config", false);
        text = config.readEntry("KEYPAD", "Modifier", "KEY_FN").latin1();
    }
    int modifier = kDefaultModifier;
    if (!ParseModifier(text, modifier)) {
        std::fprintf(stderr, "vorla: keypad: modifier \"%s\" not understood, KEY_FN used\n",
                     text.c_str());
    }
    return modifier;
}

KeyUse KeyUseOf(const libevdev* evdev) {
    if (SwitchesConsoles(evdev)) return KeyUse::kKeyboard;
    if (!IsKeypad(evdev)) return KeyUse::kNone;
    return CarriesPowerKey(evdev) ? KeyUse::kLeftToSystem : KeyUse::kKeypad;
}

KeyReader::KeyReader(int modifier) : modifier_(modifier) {}

SDLKey KeyReader::PressedSymbol(int code) const {
    const SDLKey plain = KeySymbol(code);
    const SDLKey modified = modifierHeld_ ? ModifiedSymbol(plain) : SDLK_UNKNOWN;
    return modified != SDLK_UNKNOWN ? modified : plain;
}

bool KeyReader::Feed(const input_event& event, SDL_Event& out) {
    if (event.type != EV_KEY || (event.value != 0 && event.value != 1)) return false;
    const bool pressed = event.value == 1;
    if (event.code == modifier_) {
        modifierHeld_ = pressed;
        return false;
    }
    SDLKey symbol = SDLK_UNKNOWN;
    if (pressed) {
        symbol = PressedSymbol(event.code);
        if (symbol != SDLK_UNKNOWN) pressed_[event.code] = symbol;
    } else if (const auto held = pressed_.find(event.code); held != pressed_.end()) {
        symbol = held->second;
        pressed_.erase(held);
    }
    if (symbol == SDLK_UNKNOWN) return false;
    out = KeyEvent(pressed, event.code, symbol);
    return true;
}

}  // namespace keys
