// vorla_faults: preloaded into the real vorla binary (with the test shim) to
// make saving the configuration fail the ways a phone's storage fails, or
// meet another program's edit.
//
//   VORLA_FAULT=readonly   creating, renaming or removing a file in
//                          $VORLA_CONFIG_DIR fails with EROFS (a read-only
//                          file system: what a read-only directory is for
//                          a process that is not root)
//   VORLA_FAULT=diskfull   writes to files in $VORLA_CONFIG_DIR stop after
//                          half of the bytes asked for, then fail with ENOSPC
//   VORLA_FAULT=editing    another program edits $VORLA_CONFIG_DIR/config
//                          while the program flushes a file there: at the
//                          first, third, fifth ... such flush it replaces
//                          the file with a copy that adds the group
//                          [EDITED_N] with the line "While = saving" (N
//                          counts the edits from 1)
//
// Everything outside the configuration directory works as usual.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "real_function.h"

namespace {

enum class Fault { None, ReadOnly, DiskFull, Editing };

Fault ChosenFault() {
    const char* fault = std::getenv("VORLA_FAULT");
    if (!fault) return Fault::None;
    if (std::strcmp(fault, "readonly") == 0) return Fault::ReadOnly;
    if (std::strcmp(fault, "diskfull") == 0) return Fault::DiskFull;
    if (std::strcmp(fault, "editing") == 0) return Fault::Editing;
    return Fault::None;
}

std::string ConfigDirectory() {
    const char* dir = std::getenv("VORLA_CONFIG_DIR");
    return dir ? dir : "";
}

bool InConfigDirectory(const char* path) {
    const std::string dir = ConfigDirectory();
    return path && !dir.empty() && std::strncmp(path, dir.c_str(), dir.size()) == 0;
}

bool FdInConfigDirectory(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return InConfigDirectory(target);
}

// Another program's edit of the configuration file, made the way editors
// make theirs: a new file renamed over the old one.
void EditFromOutside(int edit) {
    const std::string path = ConfigDirectory() + "/config";
    const std::string theirs = path + ".theirs";
    std::string text;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            text.append(buffer, got);
        std::fclose(in);
    }
    text += "\n[EDITED_" + std::to_string(edit) + "]\nWhile = saving\n";
    FILE* out = std::fopen(theirs.c_str(), "wb");
    if (!out) return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    std::rename(theirs.c_str(), path.c_str());
}

bool Refused(const char* path) {
    if (ChosenFault() != Fault::ReadOnly || !InConfigDirectory(path)) return false;
    errno = EROFS;
    return true;
}

}  // namespace

extern "C" {

int mkostemp(char* pattern, int flags) {
    static auto real = RealFunction<int (*)(char*, int)>("mkostemp");
    if (Refused(pattern)) return -1;
    return real(pattern, flags);
}

int mkstemp(char* pattern) {
    static auto real = RealFunction<int (*)(char*)>("mkstemp");
    if (Refused(pattern)) return -1;
    return real(pattern);
}

int open(const char* path, int flags, ...) {
    static auto real = RealFunction<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & (O_WRONLY | O_RDWR | O_CREAT)) && Refused(path)) return -1;
    return real(path, flags, mode);
}

int rename(const char* from, const char* to) {
    static auto real = RealFunction<int (*)(const char*, const char*)>("rename");
    if (Refused(from) || Refused(to)) return -1;
    return real(from, to);
}

int unlink(const char* path) {
    static auto real = RealFunction<int (*)(const char*)>("unlink");
    if (Refused(path)) return -1;
    return real(path);
}

int mkdir(const char* path, mode_t mode) {
    static auto real = RealFunction<int (*)(const char*, mode_t)>("mkdir");
    if (Refused(path)) return -1;
    return real(path, mode);
}

int fsync(int fd) {
    static auto real = RealFunction<int (*)(int)>("fsync");
    static int flushes = 0;
    struct stat info {};
    if (ChosenFault() == Fault::Editing && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        FdInConfigDirectory(fd) && flushes++ % 2 == 0) {
        EditFromOutside(flushes / 2 + 1);
    }
    return real(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
    static auto real = RealFunction<ssize_t (*)(int, const void*, size_t)>("write");
    if (ChosenFault() == Fault::DiskFull && size > 0 && FdInConfigDirectory(fd)) {
        if (size == 1) {
            errno = ENOSPC;
            return -1;
        }
        return real(fd, data, size / 2);  // the disk fills up halfway
    }
    return real(fd, data, size);
}

}  // extern "C"
