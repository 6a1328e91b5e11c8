#include <cctype>
#include <cstdio>
#include <cstring>

#include "data_file.h"
#include "device.h"
#include "error_report.h"
#include "platform.h"

namespace {
constexpr int kModeSize = 20;  // the caller's mode buffer, NUL included
constexpr int kIpSize = 16;    // the caller's IP buffer, NUL included
// The status file is four short lines; anything past this is not read.
constexpr size_t kStatusReadLimit = 511;

struct ModeName {
    const char* token;
    const char* name;
};
constexpr ModeName kModeNames[] = {
    {"MotNone", "None"}, {"MotNet", "Network"}, {"MotCdc", "WebCam"},
    {"MotACM", "Modem"}, {"MotMas", "Storage"}, {"MotPst", "Product Support"},
};

void UseFallback(char* mode, char* ip, int& cable, int& charging) {
    std::strcpy(mode, "None");
    std::strcpy(ip, "0.0.0.0");
    charging = 0;
    cable = 0;
}

// A token scanned with a width limit was cut when it is followed by more
// non-blank text; a cut mode or address is treated as unreadable.
bool TokenEndsAt(const char* text, int end) {
    return text[end] == '\0' || std::isspace(static_cast<unsigned char>(text[end]));
}

// The four items of the status file, each token bounded by its buffer.
bool ParseStatus(const char* text, char* mode, char* ip, int& cable, int& charging) {
    static_assert(kModeSize == 20 && kIpSize == 16, "scan widths follow the buffer sizes");
    int modeEnd = 0;
    int ipEnd = 0;
    int items = std::sscanf(text, "%19s%n\nIP=%15s%n\nCABLE=%d\nCHARGING=%d", mode, &modeEnd, ip,
                            &ipEnd, &cable, &charging);
    return items == 4 && TokenEndsAt(text, modeEnd) && TokenEndsAt(text, ipEnd);
}

void ReplaceModeToken(char* mode) {
    for (const ModeName& entry : kModeNames) {
        if (std::strcmp(mode, entry.token) == 0) {
            std::strcpy(mode, entry.name);
            return;
        }
    }
}
}  // namespace

void EzxDevice::usb_status(char* mode, char* ip, int& cable, int& charging) {
    const char* path = devices::usbStatusPath();
    // Only a regular file: a FIFO in its place must not freeze the program.
    FILE* file = data_file::OpenStream(path);
    if (!file) {
        ErrorReport(1, "ezx.usb_status(): Could not read: ", path);
        UseFallback(mode, ip, cable, charging);
        devices::readPowerSupplies(cable, charging);
        return;
    }
    char text[kStatusReadLimit + 1];
    size_t length = std::fread(text, 1, kStatusReadLimit, file);
    text[length] = '\0';
    std::fclose(file);

    if (!ParseStatus(text, mode, ip, cable, charging)) {
        ErrorReport(1, "ezx.usb_status(): Problem while reading: ", path);
        UseFallback(mode, ip, cable, charging);
        return;
    }
    ReplaceModeToken(mode);
}
