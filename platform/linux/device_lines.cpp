/*
 * Formats one device report on standard error, with an empty finding shown as "none".
 */
#include "device_lines.h"

#include <cstdio>

namespace linux_layer {
void PrintDeviceLine(const char* kind, const std::string& found) {
    std::fprintf(stderr, "vorla: %s: %s\n", kind, found.empty() ? "none" : found.c_str());
}
}  // namespace linux_layer
