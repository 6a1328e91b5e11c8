#include "config_keys.h"

#include <algorithm>
#include <cstdio>

#include "globals.h"
#include "input_descriptors.h"

namespace keys {
// Set up with this file's globals from the platform's constant (itself fixed
// before any code runs). No global constructor reads FONT / Path, so the key
// is always complete when it is read.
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

int ReadWithin(const IntKey& key, int lowest, int highest) {
    return std::max(std::min(Read(key), highest), lowest);
}

int ReadLightUpKey() {
    return LightUpKeyInEffect(Read(keys::LightUpKey));
}

int LightUpKeyInEffect(int sym) {
    return PlatformKeyCanBeSent(sym) ? sym : keys::LightUpKey.def;
}

void Write(const IntKey& key, int value) {
    config.writeEntry(key.group, key.key, value);
}

void Write(const BoolKey& key, bool value) {
    config.writeEntry(key.group, key.key, value);
}

ConfigSave::ConfigSave() {
    config.beginBatch();
}

ConfigSave::~ConfigSave() {
    config.commitBatch();
}

TextColor ReadTextColor() {
    return TextColor{Read(keys::ColorR), Read(keys::ColorG), Read(keys::ColorB)};
}
