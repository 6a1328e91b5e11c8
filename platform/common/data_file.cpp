/*
 * Opens regular files read-only and loads them whole. OpenStream and Read both go through Open,
 * and Read tells a missing file from an unusable one by the errno it leaves.
 */
#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace data_file {
int Open(const char* path, struct stat* opened) {
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    // Checks the descriptor, not the path, so the file examined is the one read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    if (opened) *opened = info;
    return fd;
}

FILE* OpenStream(const char* path) {
    const int fd = Open(path);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "rb");
    // A failed fdopen leaves the descriptor open; after success fclose closes it.
    if (!stream) ::close(fd);
    return stream;
}

State Read(const char* path, std::string& text, size_t maxBytes, struct stat* opened) {
    text.clear();
    const int fd = Open(path, opened);
    if (fd < 0) return errno == ENOENT ? State::Missing : State::Unusable;
    State state = State::Loaded;
    char buffer[8192];
    while (state == State::Loaded) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno != EINTR) state = State::Unusable;
        } else if (text.size() + static_cast<size_t>(got) > maxBytes) {
            // Tested before appending: exactly maxBytes still loads, one byte more does not.
            state = State::Unusable;
        } else {
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    if (state != State::Loaded) text.clear();
    return state;
}
}  // namespace data_file
