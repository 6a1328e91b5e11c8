/*
 * Appends formatted lines to the trace file, opened anew for each, and times pulses. A line that
 * cannot be written is dropped silently.
 */
#include "device_trace.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "monotonic_clock.h"

namespace trace {

void Line(const char* format, ...) {
    const char* path = std::getenv("VORLA_DEVICE_TRACE");
    if (!path || !*path) return;
    char line[96];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the full length needed, so 96 or more means a cut line, which is dropped.
    // The format must bring its own newline.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof line) return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t ignored = ::write(fd, line, static_cast<size_t>(length));
    (void)ignored;
    ::close(fd);
}

void PulseClock::start() {
    running_ = true;
    startMs_ = NowMs();
}

int PulseClock::stop() {
    if (!running_) return -1;
    running_ = false;
    return MsSince(startMs_);
}

}  // namespace trace
