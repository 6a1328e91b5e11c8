// The platform's configuration-file class: a text file in INI form
// ("[GROUP]" lines and "Key = value" lines; lines starting with '#' or ';'
// are comments). A relative file name lives in $VORLA_CONFIG_DIR, else in
// $XDG_CONFIG_HOME/vorla, else in ~/.config/vorla.
//
// The file is read once at construction. Reads give the default for a
// missing file, group or key and for a value that does not parse as the type
// asked. Every write replaces the file atomically (a temporary file in the
// same directory, flushed, then renamed over the old one) and keeps every
// other group, key and comment; a write that fails leaves the old file as it
// was and returns false.
#pragma once

#include <memory>
#include <string>

#include "qt.h"

class ZConfig {
public:
    ZConfig(const QString& fileName, bool create);
    ~ZConfig();
    ZConfig(const ZConfig&) = delete;
    ZConfig& operator=(const ZConfig&) = delete;

    int readNumEntry(const QString& group, const QString& key, int def) const;
    bool readBoolEntry(const QString& group, const QString& key, bool def) const;
    QString readEntry(const QString& group, const QString& key, const QString& def) const;

    bool writeEntry(const QString& group, const QString& key, int value);
    bool writeEntry(const QString& group, const QString& key, bool value);
    bool writeEntry(const QString& group, const QString& key, const QString& value);

    // Host extras for tests and tools: the file's full path, and reading it
    // again from disk (another process may have written it).
    const std::string& filePath() const;
    void reload();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
