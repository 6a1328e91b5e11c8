// The setup library's backlight value on the host, from the environment.
#include "setup.h"

#include <cstdlib>

#include "config_text.h"

namespace {
constexpr int kHostBacklight = 100;
}  // namespace

int SETUP_Utility::getBackLightValue(int& value) {
    const char* text = std::getenv("VORLA_BACKLIGHT");
    int level = kHostBacklight;
    if (!text || !config_text::ParseInt(text, level) || level < 0 || level > 100) {
        level = kHostBacklight;
    }
    value = level;
    return 0;
}
