// The setup library's theme table: the phone theme's settings from an INI
// file.
#include "setup.h"

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "platform_paths.h"
#include "zconfig.h"

namespace {

// The theme file to read: $VORLA_THEME_CONFIG, else the phone's file when it
// exists under the system root, else the one shipped with the program.
std::string ThemeFile(const char* phoneFile) {
    const char* own = std::getenv("VORLA_THEME_CONFIG");
    if (own && *own) return own;
    if (phoneFile && *phoneFile) {
        const std::string phone = platform::systemPath(phoneFile);
        if (access(phone.c_str(), F_OK) == 0) return phone;
    }
    return VORLA_SOURCE_DIR "/platform/common/ezx_theme.cfg";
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
