// The linux layer's key table, row by row: the keys of a keyboard and of a
// phone keypad, alone and with the keypad's modifier, as the SDL key events
// the program gets; the modifier's configuration; the symbols the platform
// says some key sends.
#include <gtest/gtest.h>
#include <libevdev/libevdev.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "input_descriptors.h"
#include "key_table.h"

namespace {

input_event Event(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

input_event Key(int code, int value) {
    return Event(EV_KEY, code, value);
}

// The symbol a press of `code` gives, and that its release gives it too;
// -1 when the press gives nothing.
int Pressed(keys::KeyReader& reader, int code) {
    SDL_Event down, up;
    if (!reader.Feed(Key(code, 1), down)) return -1;
    EXPECT_EQ(down.type, SDL_KEYDOWN) << code;
    EXPECT_EQ(down.key.state, SDL_PRESSED) << code;
    EXPECT_TRUE(reader.Feed(Key(code, 0), up)) << code;
    EXPECT_EQ(up.type, SDL_KEYUP) << code;
    EXPECT_EQ(up.key.state, SDL_RELEASED) << code;
    EXPECT_EQ(up.key.keysym.sym, down.key.keysym.sym) << code;
    return down.key.keysym.sym;
}

// The symbol a press of `code` gives with the modifier held.
int PressedWith(keys::KeyReader& reader, int modifier, int code) {
    SDL_Event ignored;
    EXPECT_FALSE(reader.Feed(Key(modifier, 1), ignored)) << "the modifier sends nothing";
    const int symbol = Pressed(reader, code);
    EXPECT_FALSE(reader.Feed(Key(modifier, 0), ignored)) << "the modifier sends nothing";
    return symbol;
}

struct Row {
    int code;
    int symbol;
};

// A keyboard's keys give what SDL's console keyboard gives them.
const Row kKeyboardRows[] = {
    {KEY_ENTER, 13},    {KEY_PAUSE, 19},    {KEY_ESC, 27},       {KEY_SPACE, 32},
    {KEY_MINUS, 45},    {KEY_EQUAL, 61},    {KEY_A, 97},         {KEY_N, 110},
    {KEY_O, 111},       {KEY_R, 114},       {KEY_UP, 273},       {KEY_DOWN, 274},
    {KEY_RIGHT, 275},   {KEY_LEFT, 276},    {KEY_KPPLUS, 270},   {KEY_KPMINUS, 269},
    {KEY_KPENTER, 271}, {KEY_F1, SDLK_F1},  {KEY_LEFTCTRL, 306}, {KEY_HOME, SDLK_HOME},
    {KEY_DELETE, 127},  {KEY_COMPOSE, 319},
};

// A phone's keys give the symbols of the program's key names: OK, Camera,
// Hang, Call, Vol+, Vol-, Previous, Pause, Forward, Browser.
const Row kKeypadRows[] = {
    {KEY_OK, 13},           {KEY_SELECT, 13},    {KEY_CAMERA, 19},     {KEY_END, 27},
    {KEY_HANGUP_PHONE, 27}, {KEY_BACK, 27},      {KEY_SEND, 32},       {KEY_PICKUP_PHONE, 32},
    {KEY_PHONE, 32},        {KEY_VOLUMEUP, 43},  {KEY_VOLUMEDOWN, 45}, {KEY_PREVIOUSSONG, 111},
    {KEY_PLAYPAUSE, 112},   {KEY_NEXTSONG, 113}, {KEY_WWW, 114},
};

// With the modifier: "Mod + Hang" a ... "Mod + Browser" n.
const Row kModifiedRows[] = {
    {KEY_END, 'a'},   {KEY_BACK, 'a'},         {KEY_ESC, 'a'},        {KEY_OK, 'b'},
    {KEY_ENTER, 'b'}, {KEY_VOLUMEUP, 'c'},     {KEY_VOLUMEDOWN, 'd'}, {KEY_CAMERA, 'e'},
    {KEY_SEND, 'f'},  {KEY_UP, 'g'},           {KEY_DOWN, 'h'},       {KEY_LEFT, 'i'},
    {KEY_RIGHT, 'j'}, {KEY_PREVIOUSSONG, 'k'}, {KEY_PLAYPAUSE, 'l'},  {KEY_NEXTSONG, 'm'},
    {KEY_WWW, 'n'},
};

TEST(KeyTable, EveryKeyboardRowGivesItsSymbol) {
    keys::KeyReader reader;
    for (const Row& row : kKeyboardRows) {
        EXPECT_EQ(keys::KeySymbol(row.code), row.symbol) << row.code;
        EXPECT_EQ(Pressed(reader, row.code), row.symbol) << row.code;
    }
}

TEST(KeyTable, EveryKeypadRowGivesTheSymbolOfItsKeyName) {
    keys::KeyReader reader;
    for (const Row& row : kKeypadRows) {
        EXPECT_EQ(keys::KeySymbol(row.code), row.symbol) << row.code;
        EXPECT_EQ(Pressed(reader, row.code), row.symbol) << row.code;
    }
}

TEST(KeyTable, EveryKeyWithTheModifierGivesItsLetter) {
    keys::KeyReader reader;
    for (const Row& row : kModifiedRows) {
        EXPECT_EQ(PressedWith(reader, KEY_FN, row.code), row.symbol) << row.code;
        // Without the modifier the key is itself again.
        EXPECT_EQ(Pressed(reader, row.code), keys::KeySymbol(row.code)) << row.code;
    }
}

TEST(KeyTable, AKeyWithoutALetterGivesItselfWithTheModifier) {
    keys::KeyReader reader;
    for (const int code : {KEY_F1, KEY_A, KEY_KPPLUS, KEY_EQUAL}) {
        EXPECT_EQ(PressedWith(reader, KEY_FN, code), keys::KeySymbol(code)) << code;
    }
}

TEST(KeyTable, AReleaseGivesTheSymbolOfItsPress) {
    keys::KeyReader reader;
    SDL_Event event;
    // Pressed with the modifier, released after it: still the letter.
    EXPECT_FALSE(reader.Feed(Key(KEY_FN, 1), event));
    ASSERT_TRUE(reader.Feed(Key(KEY_OK, 1), event));
    EXPECT_EQ(event.key.keysym.sym, SDLK_b);
    EXPECT_FALSE(reader.Feed(Key(KEY_FN, 0), event));
    ASSERT_TRUE(reader.Feed(Key(KEY_OK, 0), event));
    EXPECT_EQ(event.type, SDL_KEYUP);
    EXPECT_EQ(event.key.keysym.sym, SDLK_b);
    // Pressed alone, released while the modifier is held: still OK.
    ASSERT_TRUE(reader.Feed(Key(KEY_OK, 1), event));
    EXPECT_FALSE(reader.Feed(Key(KEY_FN, 1), event));
    ASSERT_TRUE(reader.Feed(Key(KEY_OK, 0), event));
    EXPECT_EQ(event.key.keysym.sym, SDLK_RETURN);
    // A key down before the device was opened: its release gives nothing.
    EXPECT_FALSE(reader.Feed(Key(KEY_CAMERA, 0), event));
}

TEST(KeyTable, RepeatsOtherEventsAndKeysInNoRowGiveNothing) {
    keys::KeyReader reader;
    const input_event ignored[] = {
        Key(KEY_ENTER, 2),
        Event(EV_SYN, SYN_REPORT, 0),
        Event(EV_MSC, MSC_SCAN, 28),
        Event(EV_ABS, KEY_ENTER, 1),
        Key(KEY_PROG1, 1),
        Key(KEY_POWER, 1),
        Key(KEY_MENU, 1),
        Key(KEY_FN, 1),
        Key(KEY_FN, 0),
        Key(BTN_LEFT, 1),
        Key(KEY_MAX, 1),
    };
    for (const input_event& event : ignored) {
        SDL_Event out;
        EXPECT_FALSE(reader.Feed(event, out)) << event.type << " " << event.code;
    }
    EXPECT_EQ(keys::KeySymbol(KEY_POWER), SDLK_UNKNOWN);
    EXPECT_EQ(keys::KeySymbol(-1), SDLK_UNKNOWN);
}

TEST(KeyTable, TheModifierIsTheConfiguredKey) {
    keys::KeyReader meta(KEY_LEFTMETA);
    EXPECT_EQ(PressedWith(meta, KEY_LEFTMETA, KEY_CAMERA), 'e');
    SDL_Event event;
    // KEY_FN is then a key in no row, and modifies nothing.
    EXPECT_FALSE(meta.Feed(Key(KEY_FN, 1), event));
    EXPECT_EQ(Pressed(meta, KEY_CAMERA), 19);

    keys::KeyReader none(keys::kNoModifier);
    EXPECT_FALSE(none.Feed(Key(KEY_FN, 1), event));
    EXPECT_EQ(Pressed(none, KEY_CAMERA), 19);
}

TEST(KeyTable, AModifierIsReadAsAKeyNameACodeOrNone) {
    const struct {
        const char* text;
        int modifier;
    } read[] = {
        {"KEY_FN", KEY_FN}, {"KEY_LEFTMETA", KEY_LEFTMETA}, {"29", KEY_LEFTCTRL},
        {"0", 0},           {"none", keys::kNoModifier},
    };
    for (const auto& c : read) {
        int modifier = 12345;
        EXPECT_TRUE(keys::ParseModifier(c.text, modifier)) << c.text;
        EXPECT_EQ(modifier, c.modifier) << c.text;
    }
    for (const char* bad : {"", "KEY_NOSUCH", "ABS_X", "-1", "99999", "12x", "key_fn", " KEY_FN"}) {
        int modifier = 12345;
        EXPECT_FALSE(keys::ParseModifier(bad, modifier)) << bad;
        EXPECT_EQ(modifier, 12345) << bad;
    }
}

// The environment over the configuration file over KEY_FN.
TEST(KeyTable, TheConfiguredModifierComesFromTheEnvironmentOrTheFile) {
    const std::string config = std::string(std::getenv("VORLA_CONFIG_DIR")) + "/config";
    std::remove(config.c_str());
    unsetenv("VORLA_KEYPAD_MODIFIER");
    EXPECT_EQ(keys::ConfiguredModifier(), KEY_FN);

    FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("[KEYPAD]\nModifier = KEY_CAMERA\n", file);
    std::fclose(file);
    EXPECT_EQ(keys::ConfiguredModifier(), KEY_CAMERA);

    setenv("VORLA_KEYPAD_MODIFIER", "KEY_LEFTALT", 1);
    EXPECT_EQ(keys::ConfiguredModifier(), KEY_LEFTALT);
    setenv("VORLA_KEYPAD_MODIFIER", "none", 1);
    EXPECT_EQ(keys::ConfiguredModifier(), keys::kNoModifier);
    setenv("VORLA_KEYPAD_MODIFIER", "not a key", 1);
    EXPECT_EQ(keys::ConfiguredModifier(), KEY_FN);
    unsetenv("VORLA_KEYPAD_MODIFIER");
    std::remove(config.c_str());
}

// Every symbol of the rows above can be sent, the letters a-n with the
// modifier among them; the rest cannot.
TEST(KeyTable, ThePlatformSendsExactlyTheSymbolsOfTheTable) {
    const auto sent = [](const auto& rows) {
        for (const Row& row : rows)
            EXPECT_TRUE(PlatformKeyCanBeSent(row.symbol)) << row.symbol;
    };
    sent(kKeyboardRows);
    sent(kKeypadRows);
    sent(kModifiedRows);
    for (int letter = 'a'; letter <= 'n'; ++letter)
        EXPECT_TRUE(PlatformKeyCanBeSent(letter)) << letter;
    for (const int none : {0, -1, 1, 279, 400, SDLK_LAST - 1, int{SDLK_LAST}, int{SDLK_WORLD_0}}) {
        EXPECT_FALSE(PlatformKeyCanBeSent(none)) << none;
    }
}

// A device with the given keys, and the absolute axis ABS_X when `axes`.
keys::KeyUse UseOf(std::initializer_list<int> codes, bool axes = false) {
    libevdev* evdev = libevdev_new();
    libevdev_enable_event_type(evdev, EV_KEY);
    for (const int code : codes)
        libevdev_enable_event_code(evdev, EV_KEY, static_cast<unsigned int>(code), nullptr);
    if (axes) {
        const input_absinfo range{0, 0, 1023, 0, 0, 0};
        libevdev_enable_event_code(evdev, EV_ABS, ABS_X, &range);
    }
    const keys::KeyUse use = keys::KeyUseOf(evdev);
    libevdev_free(evdev);
    return use;
}

TEST(KeyTable, KeyboardsAndKeypadsAreTakenButPowerKeysAreLeftToTheSystem) {
    using keys::KeyUse;
    const struct {
        const char* device;
        keys::KeyUse use;
        std::initializer_list<int> codes;
        bool axes;
    } cases[] = {
        {"a keyboard", KeyUse::kKeyboard, {KEY_LEFTCTRL, KEY_LEFTALT, KEY_F1, KEY_A}, false},
        {"right-hand modifiers", KeyUse::kKeyboard, {KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_F1}, false},
        // Left to the console, its Ctrl+Alt+Fn would unlock switching.
        {"a keyboard with power",
         KeyUse::kKeyboard,
         {KEY_LEFTCTRL, KEY_LEFTALT, KEY_F1, KEY_POWER},
         false},
        {"a phone keypad", KeyUse::kKeypad, {KEY_OK, KEY_CAMERA, KEY_SEND, KEY_FN}, false},
        {"volume keys", KeyUse::kKeypad, {KEY_VOLUMEUP, KEY_VOLUMEDOWN}, false},
        {"Ctrl and Alt without F1", KeyUse::kKeypad, {KEY_LEFTCTRL, KEY_LEFTALT}, false},
        {"a keypad with power", KeyUse::kLeftToSystem, {KEY_OK, KEY_POWER}, false},
        {"a keypad with sleep", KeyUse::kLeftToSystem, {KEY_VOLUMEUP, KEY_SLEEP}, false},
        {"a keypad with suspend", KeyUse::kLeftToSystem, {KEY_CAMERA, KEY_SUSPEND}, false},
        {"a power button", KeyUse::kNone, {KEY_POWER}, false},
        {"keys in no row", KeyUse::kNone, {KEY_MENU, KEY_PROG1, KEY_FN}, false},
        {"a mouse", KeyUse::kNone, {BTN_LEFT, BTN_RIGHT}, false},
        {"a panel with keys", KeyUse::kNone, {BTN_TOUCH, KEY_BACK}, true},
        {"no keys", KeyUse::kNone, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UseOf(c.codes, c.axes), c.use) << c.device;
    }
}

}  // namespace
