// The setup library's theme table: the phone theme's settings from an INI
// file, or the built-in table when there is none.
#include "setup.h"

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "platform_paths.h"
#include "zconfig.h"

namespace {

// The built-in theme table, used when there is no theme file: the wallpaper
// of the theme in data/, relative to the working directory like every image
// of the theme.
constexpr const char* kBuiltInTable = "THEME_CONFIG_TABLE";
constexpr const char* kBuiltInWallpaperKey = "WallPaper";
constexpr const char* kBuiltInWallpaper = "data/wallpaper.png";

// The theme file to read: $VORLA_THEME_CONFIG, else the phone's file when it
// exists under the system root; empty when there is neither.
std::string ThemeFile(const char* phoneFile) {
    const char* own = std::getenv("VORLA_THEME_CONFIG");
    if (own && *own) return own;
    if (phoneFile && *phoneFile) {
        std::string phone = platform::systemPath(phoneFile);
        if (access(phone.c_str(), F_OK) == 0) return phone;
    }
    return std::string();
}

// The theme file is named relative to the working directory, not to the
// configuration directory.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    std::string absolute = std::string(cwd ? cwd : ".") + "/" + path;
    std::free(cwd);
    return absolute;
}

}  // namespace

SETUP_SET_Manager::SETUP_SET_Manager(const QString& file, bool /*flag*/) {
    const std::string themeFile = ThemeFile(file.latin1());
    if (!themeFile.empty()) file_ = new ZConfig(QString(Absolute(themeFile)), false);
}

SETUP_SET_Manager::~SETUP_SET_Manager() {
    delete file_;
}

int SETUP_SET_Manager::getSettingInfo(const QString& table, const QString& key, QString& value,
                                      const QString& def, bool /*flag*/) {
    if (!file_) {
        const bool wallpaper =
            table == QString(kBuiltInTable) && key == QString(kBuiltInWallpaperKey);
        value = wallpaper ? QString(kBuiltInWallpaper) : def;
        return wallpaper ? 0 : -1;
    }
    if (!file_->hasEntry(table, key)) {
        value = def;
        return -1;
    }
    value = file_->readEntry(table, key, def);
    return 0;
}
