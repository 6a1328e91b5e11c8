// The layer's own input reading through evdev (libevdev): the touch screens
// and absolute pointers under the system root's /dev/input, found without
// udev, become the program's SDL mouse events (touch_events.h), so SDL's own
// pointer reading is switched off whenever one is read here.
// Keyboards that can switch consoles (Ctrl, Alt and F1) are taken for the
// program alone (EVIOCGRAB): SDL's console keyboard never sees Ctrl+Alt+Fn,
// whose handler would unlock console switching and switch. So are keypads
// (keys of the key table, no absolute axes), whose phone keys the console
// keymap lacks. Their keys reach the program through the key table
// (key_table.h). A keypad with a power, sleep or suspend key is left alone:
// the system's power-key handling goes on seeing it, and its keys reach the
// program through SDL's console keyboard only, so none arrives twice.
//
//   VORLA_TOUCH_DEVICES      event devices to read as touch, separated by ':'
//                            ("none": leave the pointer to SDL)
//   VORLA_KEYBOARDS          keyboards and keypads to take, the same way
//                            ("none": none)
//   VORLA_TOUCH_CALIBRATION  the touch calibration (else TOUCH / Calibration
//                            of the configuration file)
//
// Each device read prints one line on standard error at start. A device
// that goes away is closed; its descriptor number is kept by one that never
// becomes readable, so the waits that watch it sleep on.
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_lines.h"
#include "input_descriptors.h"
#include "key_table.h"
#include "platform_paths.h"
#include "touch_events.h"
#include "zconfig.h"

namespace {

enum class Role { kTouch, kKeyboard };

struct Device {
    std::string path;
    std::string name;
    libevdev* evdev = nullptr;
    int fd = -1;
    Role role = Role::kTouch;
    std::unique_ptr<touch::Translator> translator;  // touch only
    keys::KeyReader keys;                           // keyboards and keypads
};

std::vector<Device>& devices() {
    static std::vector<Device> open;
    return open;
}

// The devices named by an environment variable: false when it is unset or
// empty (the layer looks for them itself), an empty list for "none".
bool NamedDevices(const char* variable, std::vector<std::string>& paths) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return false;
    paths.clear();
    if (std::strcmp(value, "none") == 0) return true;
    std::string list = value;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) paths.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// /dev/input/eventN under the system root, in the order of N.
std::vector<std::string> EventDevices() {
    const std::string directory = platform::systemPath("/dev/input");
    std::vector<std::pair<int, std::string>> found;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            int number = 0;
            char rest = 0;
            if (std::sscanf(entry->d_name, "event%d%c", &number, &rest) == 1) {
                found.emplace_back(number, std::string("/dev/input/") + entry->d_name);
            }
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (const auto& entry : found)
        paths.push_back(entry.second);
    return paths;
}

bool HasKey(libevdev* evdev, unsigned int code) {
    return libevdev_has_event_code(evdev, EV_KEY, code);
}

bool HasAbs(libevdev* evdev, unsigned int code) {
    return libevdev_has_event_code(evdev, EV_ABS, code);
}

// The kind of contact the device reports, or false when it is no touch
// screen or absolute pointer.
bool TouchKind(libevdev* evdev, touch::Kind& kind) {
    if (HasAbs(evdev, ABS_MT_SLOT) && HasAbs(evdev, ABS_MT_TRACKING_ID) &&
        HasAbs(evdev, ABS_MT_POSITION_X) && HasAbs(evdev, ABS_MT_POSITION_Y)) {
        kind = touch::Kind::kMultiTouch;
        return true;
    }
    if (!HasAbs(evdev, ABS_X) || !HasAbs(evdev, ABS_Y)) return false;
    if (HasKey(evdev, BTN_TOUCH)) {
        kind = touch::Kind::kTouchScreen;
        return true;
    }
    kind = touch::Kind::kPointer;
    return HasKey(evdev, BTN_LEFT);
}

touch::Range AxisRange(libevdev* evdev, unsigned int code) {
    const input_absinfo* info = libevdev_get_abs_info(evdev, code);
    return info ? touch::Range{info->minimum, info->maximum} : touch::Range{};
}

touch::Calibration ConfiguredCalibration() {
    const char* named = std::getenv("VORLA_TOUCH_CALIBRATION");
    std::string text;
    if (named && *named) {
        text = named;
    } else {
        const ZConfig config("config", false);
        text = config.readEntry("TOUCH", "Calibration", "none").latin1();
    }
    touch::Calibration calibration;
    if (!touch::ParseCalibration(text, calibration)) {
        std::fprintf(stderr, "vorla: touch: calibration \"%s\" not understood, none used\n",
                     text.c_str());
    }
    return calibration;
}

touch::Shape ShapeOf(libevdev* evdev, touch::Kind kind, const touch::Calibration& calibration) {
    const bool multi = kind == touch::Kind::kMultiTouch;
    touch::Shape shape;
    shape.kind = kind;
    shape.x = AxisRange(evdev, multi ? ABS_MT_POSITION_X : ABS_X);
    shape.y = AxisRange(evdev, multi ? ABS_MT_POSITION_Y : ABS_Y);
    shape.calibration = calibration;
    return shape;
}

// The device at path under the system root, or null with fd -1 when it is
// no event device.
Device OpenDevice(const std::string& path) {
    Device device;
    device.path = path;
    const int fd = open(platform::systemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return device;
    if (libevdev_new_from_fd(fd, &device.evdev) < 0) {
        close(fd);
        device.evdev = nullptr;
        return device;
    }
    device.fd = fd;
    const char* name = libevdev_get_name(device.evdev);
    device.name = name && *name ? name : path;
    return device;
}

void CloseDevice(Device& device) {
    if (device.evdev) libevdev_free(device.evdev);
    if (device.fd >= 0) close(device.fd);
    device.evdev = nullptr;
    device.fd = -1;
}

void PrintTouch(const Device& device) {
    const touch::Shape& shape = device.translator->shape();
    char ranges[96];
    std::snprintf(ranges, sizeof ranges, " x %d-%d y %d-%d calibration ", shape.x.minimum,
                  shape.x.maximum, shape.y.minimum, shape.y.maximum);
    linux_layer::PrintDeviceLine("touch", device.name + ranges + shape.calibration.text);
}

input_event StateEvent(unsigned int code, int value) {
    input_event event{};
    event.type = EV_ABS;
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

// The axes' values as the device has them now, for Translator::Start.
std::vector<input_event> CurrentState(libevdev* evdev, touch::Kind kind) {
    std::vector<input_event> state;
    for (const unsigned int code : {ABS_X, ABS_Y})
        state.push_back(StateEvent(code, libevdev_get_event_value(evdev, EV_ABS, code)));
    if (kind != touch::Kind::kMultiTouch) return state;
    for (int slot = 0; slot < libevdev_get_num_slots(evdev); ++slot) {
        state.push_back(StateEvent(ABS_MT_SLOT, slot));
        for (const unsigned int code : {ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y}) {
            state.push_back(StateEvent(code, libevdev_get_slot_value(evdev, slot, code)));
        }
    }
    state.push_back(StateEvent(ABS_MT_SLOT, libevdev_get_current_slot(evdev)));
    return state;
}

// Takes a device to read as touch; false when it is none.
bool TakeTouch(Device& device, const touch::Calibration& calibration) {
    touch::Kind kind;
    if (!TouchKind(device.evdev, kind)) return false;
    device.role = Role::kTouch;
    device.translator =
        std::make_unique<touch::Translator>(ShapeOf(device.evdev, kind, calibration));
    device.translator->Start(CurrentState(device.evdev, kind));
    PrintTouch(device);
    return true;
}

// Takes a keyboard or keypad for the program alone; false when it is left
// to the system or the grab fails.
bool TakeKeyboard(Device& device, keys::KeyUse use) {
    const char* kind = use == keys::KeyUse::kKeyboard ? "keyboard" : "keypad";
    if (use == keys::KeyUse::kLeftToSystem) {
        linux_layer::PrintDeviceLine(kind, device.name + " not grabbed: it has a power key");
        return false;
    }
    const int refused = libevdev_grab(device.evdev, LIBEVDEV_GRAB);
    if (refused < 0) {
        std::fprintf(stderr, "vorla: %s: %s cannot be grabbed: %s\n", kind, device.name.c_str(),
                     std::strerror(-refused));
        return false;
    }
    device.role = Role::kKeyboard;
    device.keys = keys::KeyReader(keys::ConfiguredModifier());
    linux_layer::PrintDeviceLine(kind, device.name + " grabbed");
    return true;
}

// What to do with each device: the named ones for a role, else all that fit.
struct Choice {
    bool touchNamed = false, keyboardsNamed = false;
    std::vector<std::string> touch, keyboards;

    bool Wants(const std::vector<std::string>& named, bool isNamed, const std::string& path,
               bool fits) const {
        return isNamed ? std::find(named.begin(), named.end(), path) != named.end() : fits;
    }
};

void Take(Device device, const Choice& choice, const touch::Calibration& calibration) {
    touch::Kind kind;
    const bool touchFits = TouchKind(device.evdev, kind);
    bool taken = false;
    if (choice.Wants(choice.touch, choice.touchNamed, device.path, touchFits)) {
        taken = TakeTouch(device, calibration);
        if (!taken && choice.touchNamed) {
            std::fprintf(stderr, "vorla: touch: %s is no touch device\n", device.name.c_str());
        }
    }
    const keys::KeyUse keyUse = touchFits ? keys::KeyUse::kNone : keys::KeyUseOf(device.evdev);
    if (!taken && choice.Wants(choice.keyboards, choice.keyboardsNamed, device.path,
                               keyUse != keys::KeyUse::kNone)) {
        // A device named as a keyboard is grabbed whatever keys it has, but
        // for a power key.
        taken =
            TakeKeyboard(device, keyUse == keys::KeyUse::kNone ? keys::KeyUse::kKeyboard : keyUse);
    }
    if (taken) {
        devices().push_back(std::move(device));
    } else {
        CloseDevice(device);
    }
}

// The kernel drops a grab when its descriptor is closed, also when the
// process dies; every orderly way out ends in exit, which comes here.
void ReleaseInput() {
    for (Device& device : devices()) {
        if (device.role == Role::kKeyboard && device.evdev) {
            libevdev_grab(device.evdev, LIBEVDEV_UNGRAB);
        }
        CloseDevice(device);
    }
    devices().clear();
}

// A descriptor that never becomes readable, to stand in for a device that
// went away.
int QuietDescriptor() {
    static const int quiet = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return quiet;
}

void Push(std::vector<SDL_Event>& events) {
    for (SDL_Event& event : events)
        SDL_PushEvent(&event);
    events.clear();
}

void Deliver(Device& device, const input_event& event, std::vector<SDL_Event>& events) {
    if (device.role == Role::kTouch) {
        device.translator->Feed(event, events);
        return;
    }
    SDL_Event key;
    if (device.keys.Feed(event, key)) events.push_back(key);
}

void Gone(Device& device, std::vector<SDL_Event>& events) {
    std::fprintf(stderr, "vorla: %s: %s went away\n",
                 device.role == Role::kTouch ? "touch" : "keyboard", device.name.c_str());
    if (device.translator) device.translator->Lost(events);
    libevdev_free(device.evdev);
    device.evdev = nullptr;
    if (QuietDescriptor() < 0 || dup2(QuietDescriptor(), device.fd) < 0) close(device.fd);
    device.fd = -1;
}

// Reads what the device has ready, resynchronising after SYN_DROPPED.
void Drain(Device& device, std::vector<SDL_Event>& events) {
    unsigned int flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event;
        const int status = libevdev_next_event(device.evdev, flags, &event);
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            // SYN_DROPPED first, then the state now, ending in SYN_REPORT.
            Deliver(device, event, events);
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (status == LIBEVDEV_READ_STATUS_SUCCESS) {
            Deliver(device, event, events);
        } else if (status == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
            flags = LIBEVDEV_READ_FLAG_NORMAL;
        } else if (status == -EAGAIN || status == -EINTR) {
            return;
        } else {
            Gone(device, events);
            return;
        }
    }
}

// SDL 1.2's console driver opens a mouse even with SDL_NOMOUSE, which only
// lets it go on without one: it is given a mouse device that cannot be
// opened (a name under a file), and no mouse driver.
void TurnOffSdlPointer() {
    setenv("SDL_NOMOUSE", "1", 1);
    setenv("SDL_MOUSEDEV", "/dev/null/none", 1);
    unsetenv("SDL_MOUSEDRV");
}

}  // namespace

void PlatformOpenInput() {
    if (!devices().empty()) return;
    Choice choice;
    choice.touchNamed = NamedDevices("VORLA_TOUCH_DEVICES", choice.touch);
    choice.keyboardsNamed = NamedDevices("VORLA_KEYBOARDS", choice.keyboards);
    const touch::Calibration calibration = ConfiguredCalibration();
    std::vector<std::string> candidates = EventDevices();
    for (const std::string& named : choice.touch)
        candidates.push_back(named);
    for (const std::string& named : choice.keyboards)
        candidates.push_back(named);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string& path = candidates[i];
        if (std::find(candidates.begin(), candidates.begin() + i, path) != candidates.begin() + i) {
            continue;  // named as well as found
        }
        Device device = OpenDevice(path);
        if (device.evdev) Take(std::move(device), choice, calibration);
    }
    const bool readsTouch = std::any_of(devices().begin(), devices().end(),
                                        [](const Device& d) { return d.role == Role::kTouch; });
    if (readsTouch) {
        TurnOffSdlPointer();
    } else {
        linux_layer::PrintDeviceLine("touch", "");
    }
    static bool registered = false;
    if (!registered) registered = std::atexit(ReleaseInput) == 0;
}

void PlatformPumpInput() {
    std::vector<pollfd> polled;
    for (const Device& device : devices()) {
        if (device.evdev) polled.push_back(pollfd{device.fd, POLLIN, 0});
    }
    if (polled.empty() || poll(polled.data(), polled.size(), 0) <= 0) return;
    std::vector<SDL_Event> events;
    for (Device& device : devices()) {
        const auto ready = std::find_if(polled.begin(), polled.end(), [&](const pollfd& p) {
            return p.fd == device.fd && p.revents != 0;
        });
        if (device.evdev && ready != polled.end()) Drain(device, events);
        Push(events);
    }
}

// The reader does not keep the kernel's report times yet.
bool PlatformEventTime(const SDL_Event&, Uint32&) {
    return false;
}

bool PlatformKeyCanBeSent(int sym) {
    return keys::CanBeSent(sym);
}
