#include "config_keys.h"

#include <cstdio>

#include "globals.h"

namespace keys {
// platform::kDefaultFontPath is a constant-initialised pointer, so this key
// is complete before any code of the program runs; no global constructor
// reads FONT / Path.
const TextKey FontPath{"FONT", "Path", platform::kDefaultFontPath};
}  // namespace keys

int Read(const IntKey& key) {
    return config.readNumEntry(key.group, key.key, key.def);
}

bool Read(const BoolKey& key) {
    return config.readBoolEntry(key.group, key.key, key.def);
}

const char* Read(const TextKey& key, char* buffer, int size) {
    if (size <= 0) return buffer;
    QString value = config.readEntry(key.group, key.key, key.def);
    snprintf(buffer, static_cast<size_t>(size), "%s", value.latin1());
    return buffer;
}

int ReadAtLeast(const IntKey& key, int minimum) {
    int value = Read(key);
    return value < minimum ? key.def : value;
}

void Write(const IntKey& key, int value) {
    config.writeEntry(key.group, key.key, value);
}

void Write(const BoolKey& key, bool value) {
    config.writeEntry(key.group, key.key, value);
}

TextColor ReadTextColor() {
    return TextColor{Read(keys::ColorR), Read(keys::ColorG), Read(keys::ColorB)};
}
