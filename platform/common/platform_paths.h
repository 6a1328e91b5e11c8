// Paths and constants whose values differ between the phone and this build.
#pragma once

#include <string>

namespace platform {
// Default of FONT / Path: the phone's "/usr/language/fonts/AMCSL.TTF"; here
// a free TrueType font from the distribution.
extern const char* const kDefaultFontPath;
// A path of the system's own files (devices, sysfs, /proc, the phone's
// theme) under the system root $VORLA_SYS_ROOT (default "/"), so that tests
// can put a fake tree in the place of the machine's.
std::string systemPath(const std::string& path);
}  // namespace platform
