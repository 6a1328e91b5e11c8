// The evdev requests answered for the FIFOs of fake_evdev.h. The extern "C"
// ioctl below takes the place of the C library's in the binary that links
// this file, libevdev's calls included.
#include "fake_evdev.h"

#include <fcntl.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "real_function.h"

namespace fake_evdev {
namespace {

struct Device {
    Description description;
    std::shared_ptr<Requests> requests;
};

using Identity = std::pair<dev_t, ino_t>;

// Allocated with new and left in place, so nodes destroyed late during exit, and requests made
// then, still find a live map.
std::map<Identity, Device>& nodes() {
    static auto& made = *new std::map<Identity, Device>;
    return made;
}

// Looks the file up by device and inode instead of by descriptor number, so each descriptor opened
// on the node's path finds the same entry. The pointer leads into the map and is valid until
// Node::Remove erases that entry.
const Device* DeviceOf(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return nullptr;
    const auto found = nodes().find({status.st_dev, status.st_ino});
    return found == nodes().end() ? nullptr : &found->second;
}

// A bit past the end of the caller's buffer is dropped. BTN_TOUCH (330) lands in byte 41, bit 2,
// so it needs a buffer of at least 42 bytes.
void SetBit(void* bits, size_t size, int bit) {
    if (bit < 0 || static_cast<size_t>(bit / 8) >= size) return;
    static_cast<unsigned char*>(bits)[bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
}

// Type 0 asks which event types exist, other types ask for the codes of that type. For
// PowerButton, type 0 sets bits 0 (EV_SYN) and 1 (EV_KEY), and type EV_KEY sets bit 116
// (KEY_POWER).
int Bits(const Device& device, int type, void* bits, size_t size) {
    std::memset(bits, 0, size);
    for (const auto& [codeType, code] : device.description.codes) {
        if (type == 0) {
            SetBit(bits, size, EV_SYN);
            SetBit(bits, size, codeType);
        } else if (codeType == type) {
            SetBit(bits, size, code);
        }
    }
    return static_cast<int>(size);
}

// Cuts the text to fit and counts the NUL in the result: "abc" gives 4 in a large buffer, but "ab"
// and 3 in a buffer of three bytes.
int Text(const std::string& text, void* out, size_t size) {
    if (size == 0) return 0;
    const size_t length = std::min(text.size() + 1, size);
    std::memcpy(out, text.c_str(), length);
    static_cast<char*>(out)[length - 1] = '\0';
    return static_cast<int>(length);
}

// An axis that was not described still succeeds, with a range of all zeros.
int Absinfo(const Device& device, int code, void* out) {
    input_absinfo info{};
    for (const auto& [axis, range] : device.description.axes) {
        if (axis == code) info = range;
    }
    std::memcpy(out, &info, sizeof info);
    return 0;
}

// EVIOCGMTSLOTS: the code, then one value per slot (no contacts).
int Slots(void* out, size_t size) {
    std::vector<__s32> values(size / sizeof(__s32));
    if (values.empty()) return -1;
    std::memcpy(values.data(), out, sizeof(__s32));
    const bool tracking = values[0] == ABS_MT_TRACKING_ID;
    // Starts at the second element because the first must go back as the code that was asked for.
    // A tracking ID of -1 marks a slot as empty.
    std::fill(values.begin() + 1, values.end(), tracking ? -1 : 0);
    std::memcpy(out, values.data(), values.size() * sizeof(__s32));
    return 0;
}

int Refuse(int error) {
    errno = error;
    return -1;
}

// Ranges of request numbers carry an argument in the number itself: 0x23 asks for the codes of
// type 3 (EV_ABS). The direction check keeps requests that write out of the axis range, so they
// end in EINVAL.
int Answer(const Device& device, unsigned long request, void* arg) {
    const unsigned int nr = _IOC_NR(request);
    const size_t size = _IOC_SIZE(request);
    if (nr >= 0x20 && nr < 0x40) return Bits(device, static_cast<int>(nr - 0x20), arg, size);
    if (nr >= 0x40 && nr < 0x80 && _IOC_DIR(request) == _IOC_READ) {
        return Absinfo(device, static_cast<int>(nr - 0x40), arg);
    }
    switch (nr) {
    case 0x01: *static_cast<int*>(arg) = EV_VERSION; return 0;
    case 0x02: std::memset(arg, 0, sizeof(input_id)); return 0;
    case 0x06: return Text(device.description.name, arg, size);
    case 0x07:
    // ENOENT tells libevdev that the device has no such string, which it accepts, unlike other
    // errors.
    case 0x08: return Refuse(ENOENT);
    case 0x09:
    case 0x18:
    case 0x19:
    case 0x1a:
    // All zeros means that no property is set and no key or switch is on at the start.
    case 0x1b: std::memset(arg, 0, size); return static_cast<int>(size);
    case 0x0a: return Slots(arg, size);
    // The argument is a flag passed in place of a pointer, so it is compared with null and must
    // not be dereferenced.
    case 0x90: device.requests->grabbed = arg != nullptr; return 0;
    case 0xa0:
        if (device.description.clockRefused) return Refuse(EINVAL);
        device.requests->clockId = *static_cast<const int*>(arg);
        return 0;
    default: return Refuse(EINVAL);
    }
}

void Add(Description& description, int type, int code) {
    description.codes.emplace_back(type, code);
}

// Adds the code and its range together, so that the bits and the axis answers agree. The minimum
// stays 0.
void Axis(Description& description, int code, int max) {
    Add(description, EV_ABS, code);
    input_absinfo info{};
    info.maximum = max;
    description.axes.emplace_back(code, info);
}

}  // namespace

Description ProtocolA(const std::string& name, int max) {
    Description description{name, {}, {}, false};
    Axis(description, ABS_MT_POSITION_X, max);
    Axis(description, ABS_MT_POSITION_Y, max);
    Axis(description, ABS_MT_TOUCH_MAJOR, 15);
    return description;
}

// The slot maximum of 9 means ten slots, 0 to 9.
Description ProtocolB(const std::string& name, int max) {
    Description description = ProtocolA(name, max);
    Axis(description, ABS_MT_SLOT, 9);
    Axis(description, ABS_MT_TRACKING_ID, 65535);
    return description;
}

Description TouchScreen(const std::string& name, int max) {
    Description description{name, {}, {}, false};
    Axis(description, ABS_X, max);
    Axis(description, ABS_Y, max);
    Add(description, EV_KEY, BTN_TOUCH);
    return description;
}

// Has no BTN_TOUCH, so a reader can tell a touch only by the pressure.
Description PressurePanel(const std::string& name, int max, int pressureMax) {
    Description description{name, {}, {}, false};
    Axis(description, ABS_X, max);
    Axis(description, ABS_Y, max);
    Axis(description, ABS_PRESSURE, pressureMax);
    return description;
}

Description PowerButton(const std::string& name) {
    Description description{name, {}, {}, false};
    Add(description, EV_KEY, KEY_POWER);
    return description;
}

Node::Node(const std::string& path, const Description& description)
    : path_(path), requests_(std::make_shared<Requests>()) {
    if (mkfifo(path.c_str(), 0644) != 0) return;
    // Opened for reading and writing: it never blocks, and the reader that
    // opens it afterwards sees a hang-up once this end is closed.
    writer_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (writer_ >= 0 && fstat(writer_, &status) == 0) {
        device_ = status.st_dev;
        inode_ = status.st_ino;
        // The requests are shared with the node, so what ioctl records shows up there.
        nodes()[{device_, inode_}] = Device{description, requests_};
    }
}

Node::~Node() {
    Remove();
}

// The pipe does not block: when it is full or takes only part of the events, the result is false.
bool Node::Send(const std::vector<input_event>& events) {
    if (writer_ < 0) return false;
    const size_t size = events.size() * sizeof(input_event);
    return write(writer_, events.data(), size) == static_cast<ssize_t>(size);
}

void Node::Remove() {
    if (writer_ < 0) return;
    // Erased before the file goes away, since a later file may be given the same inode number and
    // would then be answered as this device.
    nodes().erase({device_, inode_});
    unlink(path_.c_str());
    close(writer_);
    // Makes a second call do nothing, as when the destructor follows an explicit Remove.
    writer_ = -1;
}

input_event At(unsigned int ms, int type, int code, int value) {
    input_event event{};
    event.input_event_sec = ms / 1000;
    // The extra 250 µs keeps times off whole milliseconds: 1500 ms becomes 1 s and 500250 µs.
    event.input_event_usec = (ms % 1000) * 1000 + 250;
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

}  // namespace fake_evdev

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    static auto real = RealFunction<int (*)(int, unsigned long, void*)>(TIME_FUNCTION_NAME(ioctl));
    va_list arguments;
    va_start(arguments, request);
    void* arg = va_arg(arguments, void*);
    va_end(arguments);
    // Only evdev requests (type 'E') cost a lookup. Those on a descriptor that is not a registered
    // node go on to the real ioctl like the rest.
    const fake_evdev::Device* device =
        _IOC_TYPE(request) == 'E' ? fake_evdev::DeviceOf(fd) : nullptr;
    if (device) return fake_evdev::Answer(*device, request, arg);
    return real ? real(fd, request, arg) : -1;
}
