// Every configuration key of the program with its group and default, in one
// place, so that a key is always read with the same default. Values are read
// at their point of use and never cached.
#pragma once

#include "platform.h"

struct IntKey {
    const char* group;
    const char* key;
    int def;
};
struct BoolKey {
    const char* group;
    const char* key;
    bool def;
};
struct TextKey {
    const char* group;
    const char* key;
    const char* def;
};

namespace keys {
constexpr IntKey LightUpKey{"SCREEN", "LightUpKey", 13};
constexpr IntKey LCDOffSeconds{"SCREEN", "LCDOffSeconds", 30};
constexpr BoolKey EnableFade{"SCREEN", "EnableFade", true};
constexpr IntKey FadeTime{"SCREEN", "FadeTime", 200};
constexpr IntKey FadeSteps{"SCREEN", "FadeSteps", 10};
constexpr BoolKey LimitFPS{"FPS", "LimitFPS", true};
constexpr IntKey ScreenMaxFPS{"FPS", "ScreenMaxFPS", 55};
constexpr IntKey LightTime{"FPS", "LightTime", 5};
constexpr IntKey SlideSpeed{"SETTINGS", "SlideSpeed", 25};
constexpr IntKey ClockX{"WDG_CLOCK", "X", 0};
constexpr IntKey ClockY{"WDG_CLOCK", "Y", 120};
constexpr BoolKey InfoStartupVisible{"WDG_INFO", "StartupVisible", false};
constexpr IntKey InfoStatusY{"WDG_INFO", "StatusY", 42};
constexpr IntKey InfoButtonY{"WDG_INFO", "ButtonY", 2};
constexpr IntKey InfoMinVisible{"WDG_INFO", "MinVisible", 24};
constexpr BoolKey UnlockStartupVisible{"WDG_UNLOCK", "StartupVisible", false};
constexpr IntKey ArrowX{"WDG_UNLOCK", "ArrowX", 20};
constexpr IntKey ArrowY{"WDG_UNLOCK", "ArrowY", 17};
constexpr IntKey ArrowRetSpeed{"WDG_UNLOCK", "ArrowRetSpeed", 8};
constexpr IntKey UnlockMinVisible{"WDG_UNLOCK", "MinVisible", 15};
constexpr IntKey ArrowXMax{"FONT", "ArrowXMax", 220};
extern const TextKey FontPath;  // default: the platform's font
constexpr IntKey FontSmall{"FONT", "Small", 16};
constexpr IntKey FontNormal{"FONT", "Normal", 20};
constexpr IntKey FontBig{"FONT", "Big", 47};
constexpr IntKey ColorR{"FONT", "Color_R", 255};
constexpr IntKey ColorG{"FONT", "Color_G", 255};
constexpr IntKey ColorB{"FONT", "Color_B", 255};
}  // namespace keys

int Read(const IntKey& key);
bool Read(const BoolKey& key);
// Copies the value into buffer (size bytes, always NUL-terminated, cut when
// longer) and returns buffer.
const char* Read(const TextKey& key, char* buffer, int size);
// A value below minimum cannot work (a divisor, a step of a loop): the key's
// default takes its place.
int ReadAtLeast(const IntKey& key, int minimum);
// A value below lowest reads as lowest, one above highest as highest; limits
// that cross (highest below lowest) give lowest. The stored value stays as
// it is.
int ReadWithin(const IntKey& key, int lowest, int highest);
// SCREEN / LightUpKey as it takes effect: a key symbol that no key of the
// platform sends (PlatformKeyCanBeSent) could never wake the dark screen, so
// the default, the OK key, takes its place. The stored value stays as it is.
int ReadLightUpKey();
// The same rule for a light-up key value held elsewhere (the settings row).
int LightUpKeyInEffect(int sym);

void Write(const IntKey& key, int value);
void Write(const BoolKey& key, bool value);

// Keeps the configuration writes made during its life together: they reach
// the file in one save, so a save cut short (a kill, a power loss) leaves
// all of them or none.
class ConfigSave {
public:
    ConfigSave();
    ~ConfigSave();
    ConfigSave(const ConfigSave&) = delete;
    ConfigSave& operator=(const ConfigSave&) = delete;
};

// The text colour of all TrueType text, read at every rendering.
struct TextColor {
    int r, g, b;
};
TextColor ReadTextColor();
