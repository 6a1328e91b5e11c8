/*
 * Prepare and PrepareTraceLine do the string and environment work early, so that perform only
 * hands fixed buffers to WriteFile. An empty path marks a write as not ready.
 */
#include "signal_safe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace signal_safe {

bool WriteFile(const char* path, int flags, const char* bytes, size_t length) {
    const int fd = ::open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ssize_t wrote;
    // Only an interrupted write is repeated; a short one is not resumed and yields false.
    do {
        wrote = ::write(fd, bytes, length);
    } while (wrote < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    return closed && wrote == static_cast<ssize_t>(length);
}

bool PreparedWrite::perform() const {
    return ready() && WriteFile(path, flags, bytes, length);
}

bool Prepare(PreparedWrite& write, const std::string& path, int flags, const std::string& text) {
    // Cleared first, so a refusal also discards an earlier prepared write.
    write = PreparedWrite();
    // The path needs room for its NUL (511 characters at most); the text, counted by length, may
    // fill all 96 bytes.
    if (path.empty() || path.size() >= sizeof write.path || text.size() > sizeof write.bytes)
        return false;
    std::memcpy(write.path, path.c_str(), path.size() + 1);
    std::memcpy(write.bytes, text.data(), text.size());
    write.length = text.size();
    write.flags = flags;
    return true;
}

bool PrepareTraceLine(PreparedWrite& write, const std::string& line) {
    const char* trace = std::getenv("VORLA_DEVICE_TRACE");
    if (!trace || !*trace) {
        write = PreparedWrite();
        return false;
    }
    return Prepare(write, trace, O_WRONLY | O_APPEND | O_CREAT, line + "\n");
}

}  // namespace signal_safe
