// The input descriptors on a Linux device: the console's tty that SDL opened
// for the keypad, the input devices the layer reads itself (evdev_input.cpp)
// and any that SDL opened for a mouse (an input device, a tslib node or
// $SDL_MOUSEDEV). They are found among the process's open descriptors
// (/proc/self/fd) by the device each one leads to; first comes the reader's
// epoll set, which also wakes the waits for devices that come later and for
// the watch on /dev/input.
#include <dirent.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "evdev_input.h"
#include "input_descriptors.h"
#include "platform_paths.h"

namespace {

// The path as the kernel names it in /proc/self/fd (symbolic links resolved);
// the path itself when it does not exist.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// /dev/tty and /dev/ttyN (the console), /dev/input/*, /dev/ts* (tslib).
bool IsInputDevice(const std::string& target, const std::string& dev) {
    if (StartsWith(target, dev + "/input/") || StartsWith(target, dev + "/ts")) return true;
    if (!StartsWith(target, dev + "/tty")) return false;
    const std::string number = target.substr(dev.size() + 4);
    return number.find_first_not_of("0123456789") == std::string::npos;
}

struct InputPaths {
    std::string dev;    // the root's /dev, resolved
    std::string mouse;  // $SDL_MOUSEDEV under the root, resolved, or ""
};

InputPaths FindInputPaths() {
    InputPaths paths;
    paths.dev = Resolved(platform::systemPath("/dev"));
    const char* mouse = std::getenv("SDL_MOUSEDEV");
    if (mouse && *mouse) paths.mouse = Resolved(platform::systemPath(mouse));
    return paths;
}

}  // namespace

int PlatformInputDescriptors(int* fds, int capacity) {
    if (!fds || capacity <= 0) return 0;
    int count = 0;
    if (linux_layer::InputSetDescriptor() >= 0) fds[count++] = linux_layer::InputSetDescriptor();
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return count;
    const InputPaths paths = FindInputPaths();
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (count == capacity) break;
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (entry->d_name[0] == '.' || *end != '\0' || fd == own || fd > INT_MAX) continue;
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string path(target, static_cast<size_t>(length));
        if (IsInputDevice(path, paths.dev) || (!paths.mouse.empty() && path == paths.mouse)) {
            fds[count++] = static_cast<int>(fd);
        }
    }
    closedir(dir);
    return count;
}
