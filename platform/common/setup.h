// The platform's setup library: the phone theme's settings table.
#pragma once

#include "qt.h"

class SETUP_SET_Manager {
public:
    // A theme configuration file in INI form, the phone's own under the
    // system root (platform::systemPath). When that is absent, the built-in
    // table is read instead, whose WallPaper is data/wallpaper.png;
    // $VORLA_THEME_CONFIG names another file, relative names from the
    // working directory. The two flags have no meaning here.
    SETUP_SET_Manager(const QString& file, bool flag);
    ~SETUP_SET_Manager();
    SETUP_SET_Manager(const SETUP_SET_Manager&) = delete;
    SETUP_SET_Manager& operator=(const SETUP_SET_Manager&) = delete;

    // Fills value with table/key, or with def when the file, table or key is
    // missing. Returns 0 on success, -1 when the default was used.
    int getSettingInfo(const QString& table, const QString& key, QString& value, const QString& def,
                       bool flag);

private:
    class ZConfig* file_ = nullptr;  // null: the built-in table
};
