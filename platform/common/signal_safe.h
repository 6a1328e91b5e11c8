// Writes that may run inside a signal handler: made ready beforehand (path
// and bytes copied into fixed buffers), performed with nothing but open,
// write and close, which are async-signal-safe. The last-gasp restore of
// both layers is made of them.
#pragma once

#include <cstddef>
#include <string>

namespace signal_safe {

// Opens path with flags (mode 0644 should they create it), writes the bytes
// in one piece and closes it again. True when every byte was written and the
// file closed without error. Async-signal-safe.
bool WriteFile(const char* path, int flags, const char* bytes, size_t length);

// One write made ready in advance.
struct PreparedWrite {
    char path[512] = "";
    char bytes[96] = "";
    size_t length = 0;
    int flags = 0;

    bool ready() const { return path[0] != '\0'; }
    // Async-signal-safe; false when not ready or the write failed.
    bool perform() const;
};

// Makes a write of text to path with flags ready; false, and nothing ready,
// when the path or the text does not fit.
bool Prepare(PreparedWrite& write, const std::string& path, int flags, const std::string& text);

// Makes ready the line (with its line end) for the device trace named by
// $VORLA_DEVICE_TRACE, appended as trace::Line appends it; nothing is ready
// when no trace is named.
bool PrepareTraceLine(PreparedWrite& write, const std::string& line);

}  // namespace signal_safe
