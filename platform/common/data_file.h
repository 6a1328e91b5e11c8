// The one way the program opens a data file (theme images, fonts, the theme
// table, the USB status file, the configuration): only a regular file is
// opened, and without blocking, so that a FIFO, device node, socket or
// directory in a data file's place counts as missing instead of freezing the
// program on open or read. Device nodes are not data files: they keep their
// own open path.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace data_file {
enum class State { Missing, Loaded, Unusable };

// A descriptor for reading the regular file at path, or -1: errno is ENOENT
// when nothing is there, EINVAL when it is not a regular file. The file is
// opened with O_NONBLOCK (which a regular file ignores), so that opening a
// FIFO never waits for a writer. `opened`, when given, receives the status
// of the file opened.
int Open(const char* path, struct stat* opened = nullptr);

// The same as a stdio stream; null where Open gives -1.
FILE* OpenStream(const char* path);

// The whole file into text: Missing when nothing is there, Unusable when it
// is not a regular file, is larger than maxBytes or cannot be read (text is
// then empty). `opened`, when given, receives the status of the file as it
// was opened, before its first byte was read.
State Read(const char* path, std::string& text, size_t maxBytes, struct stat* opened = nullptr);
}  // namespace data_file
