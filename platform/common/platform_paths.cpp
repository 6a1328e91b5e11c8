/*
 * Supplies the default font path and places system paths under an optional root.
 */
#include "platform_paths.h"

#include <cstdlib>

namespace platform {
const char* const kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string systemPath(const std::string& path) {
    const char* root = std::getenv("VORLA_SYS_ROOT");
    std::string prefix = (root && *root) ? root : "";
    // Root "/tmp/t/" with "/proc" gives "/tmp/t/proc".
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    return prefix + path;
}
}  // namespace platform
