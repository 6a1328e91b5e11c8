// The platform's configuration-file class: a text file in INI form
// ("[GROUP]" lines and "Key = value" lines; lines starting with '#' or ';'
// are comments). A relative file name lives in $VORLA_CONFIG_DIR, else in
// $XDG_CONFIG_HOME/vorla, else in ~/.config/vorla.
//
// The file is read at construction, and read again before every save: a
// save applies only the keys being written to the file as it is then, so
// that lines written by others in between survive. Reads give the default for
// a missing file, group or key and for a value that does not parse as the
// type asked. Every save replaces the file atomically (a temporary file in
// the same directory, flushed, then renamed over the old one); a save that
// fails leaves the old file as it was and returns false. Just before the
// rename the save checks that the file is still the one it read (device,
// inode, size, modification time to the nanosecond): an edit another program
// made meanwhile is merged by starting again from the new file, a few times
// at most, after which the save fails and leaves their file. Saves into one
// directory, from any process, take turns (a lock on the directory, waited
// for at most a second, after which the save goes on without its turn). A
// file that is a symbolic link (or a chain of them, up to the kernel's 40)
// stays one: the file it leads to gets the save, its temporary made in that
// file's own directory. A save fails when the links go on past 40, when the
// file has no write bit (even for root), when the file on disk is not one
// the reader accepts, and when its result would be larger than the reader
// accepts (1 MiB). Temporaries left by saves cut short are removed at the
// next save that has its turn and at construction (create flag set); one
// that a save in flight holds stays. Rewritten and added lines keep the
// file's CRLF line ends.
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

    // Writes made between beginBatch() and the matching commitBatch() reach
    // the file together, in one atomic replacement at commitBatch(), so that
    // a save cut short leaves all of them or none; reads see them at once.
    // Batches nest. commitBatch() returns false when the file could not be
    // written (the values stay in memory). A batch never committed is not
    // written.
    void beginBatch();
    bool commitBatch();

    // Host extras for tests and tools: whether group/key is in the file, the
    // file's full path, and reading it again from disk (another process may
    // have written it).
    //
    // Details of the host's file: comments are whole lines; a key's value is
    // the text after its first '=' with the blanks around it removed; the
    // first line of a key counts when it appears twice. A new key goes after
    // the last key of its group, a new group at the end of the file. A file
    // that cannot be read as a configuration file (not a regular file, over
    // 1 MiB, unreadable) reads as empty and is never overwritten. With the
    // create flag false a missing file is not created. A write whose group,
    // key or value would change the file's structure (line ends, '[' or ']'
    // in a group, '=' in a key, a key starting with '#', ';' or '[') is
    // refused with false.
    bool hasEntry(const QString& group, const QString& key) const;
    const std::string& filePath() const;
    void reload();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
