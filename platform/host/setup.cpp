// The setup library on the host: the backlight value from the environment
// and the theme's settings table from an INI file.
#include "setup.h"

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "config_text.h"
#include "zconfig.h"

namespace {

constexpr int kHostBacklight = 100;

// The theme file to read: $VORLA_THEME_CONFIG, else the phone's file when it
// exists, else the one shipped with the program.
std::string ThemeFile(const char* phoneFile) {
    const char* own = std::getenv("VORLA_THEME_CONFIG");
    if (own && *own) return own;
    if (phoneFile && *phoneFile && access(phoneFile, F_OK) == 0) return phoneFile;
    return VORLA_SOURCE_DIR "/platform/host/ezx_theme.cfg";
}

// The theme file is named relative to the working directory, not to the
// configuration directory.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    const std::string absolute = std::string(cwd ? cwd : ".") + "/" + path;
    std::free(cwd);
    return absolute;
}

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

SETUP_SET_Manager::SETUP_SET_Manager(const QString& file, bool /*flag*/)
    : file_(new ZConfig(QString(Absolute(ThemeFile(file.latin1()))), false)) {}

SETUP_SET_Manager::~SETUP_SET_Manager() {
    delete file_;
}

int SETUP_SET_Manager::getSettingInfo(const QString& table, const QString& key, QString& value,
                                      const QString& def, bool /*flag*/) {
    if (!file_->hasEntry(table, key)) {
        value = def;
        return -1;
    }
    value = file_->readEntry(table, key, def);
    return 0;
}
