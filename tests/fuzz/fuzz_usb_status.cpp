// Fuzz target: the USB status reader on any file content. The mode and the
// address always come back NUL-terminated inside their buffers (20 and 16
// bytes), and a file that does not parse gives the fallback values.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device.h"

namespace {
constexpr size_t kModeSize = 20;
constexpr size_t kIpSize = 16;
constexpr char kGuard = '\x5a';

std::string& StatusPath() {
    static std::string path;
    return path;
}

bool Terminated(const char* buffer, size_t size) {
    return std::memchr(buffer, '\0', size) != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/vorla-fuzz-usb-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    StatusPath() = std::string(dir) + "/usbd-switch";
    setenv("VORLA_USB_STATUS", StatusPath().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(StatusPath().c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // One guard byte past each buffer: the reader must not touch it.
    char mode[kModeSize + 1];
    char ip[kIpSize + 1];
    std::memset(mode, kGuard, sizeof mode);
    std::memset(ip, kGuard, sizeof ip);
    int cable = -7;
    int charging = -7;
    ezx.usb_status(mode, ip, cable, charging);
    if (mode[kModeSize] != kGuard || ip[kIpSize] != kGuard) std::abort();
    if (!Terminated(mode, kModeSize) || !Terminated(ip, kIpSize)) std::abort();
    if (cable == -7 || charging == -7) std::abort();  // every output is always set
    return 0;
}
