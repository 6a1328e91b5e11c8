// One row of the settings list: a label line over a value line.
#pragma once

#include <SDL.h>

class SettingsList;

enum class SettingKind { EmptySlot = 0, YesNo = 1, Number = 2, Key = 4 };

class SettingItem {
public:
    SettingItem() = default;
    ~SettingItem();
    SettingItem(const SettingItem&) = delete;
    SettingItem& operator=(const SettingItem&) = delete;

    SDL_Surface* labelSurface = nullptr;
    SDL_Surface* valueSurface = nullptr;
    SettingsList* owner = nullptr;
    char label[500] = {};
    SettingKind kind = SettingKind::EmptySlot;
    int rowHeight = 0;
    int maxLabelWidth = 0;
    bool yesNo = false;
    int number = 0;
    int keyCode = 0;

    void makeYesNo(SettingsList* owner, const char* label, bool value);
    void makeNumber(SettingsList* owner, const char* label, int value);
    void makeKey(SettingsList* owner, const char* label, int value);
    void setLabel(SettingsList* owner, const char* label);
    void setYesNo(bool value);
    void setValue(int value);
    void activate();
    void draw(int x, int y, SDL_Surface* target);
    void captureKey();  // key_capture.cpp

    static int parseNumber(const char* text);
    static bool isDigit(char c);
};

// The phone's name of a key symbol ("OK", "Mod + Vol+", ...) or its decimal
// code; buffer holds at least 16 bytes.
void keyName(int code, char* buffer);
