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
//                            of the configuration file), per device
//   VORLA_TOUCH_PRESSURE     when a pressure panel counts as touched (else
//                            TOUCH / Pressure), per device
//
// Every event device found prints one line on standard error: what is done
// with it, or why it is left alone. /dev/input is watched (inotify) for
// devices that come later or come back; the watch and every device read
// here sit in one epoll set, whose descriptor is among the program's input
// descriptors, so the program's one wait wakes for all of them. A device
// that goes away is closed; its descriptor number is kept by one that never
// becomes readable, so the waits that watch it sleep on, and a device that
// comes (back) takes that number again.
//
// Touch devices report on the monotonic clock (EVIOCSCLOCKID): each report's
// time, read as NowMs reads that clock, goes beside the events it becomes
// (event_times.h).
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <time.h>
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
#include "evdev_input.h"
#include "event_times.h"
#include "input_descriptors.h"
#include "key_table.h"
#include "monotonic_clock.h"
#include "platform_paths.h"
#include "touch_events.h"
#include "zconfig.h"

namespace {

enum class Role { kTouch, kKeyboard };

struct Device {
    std::string path;
    std::string name;
    libevdev* evdev = nullptr;  // null once it went away
    int fd = -1;                // after it went away: its stand-in, or -1
    Role role = Role::kTouch;
    std::unique_ptr<touch::Translator> translator;  // touch only
    keys::KeyReader keys;                           // keyboards and keypads
    bool timed = false;  // its reports carry times on the monotonic clock
};

std::vector<Device>& devices() {
    static std::vector<Device> open;
    return open;
}

// An event on its way to SDL's queue, with its report time when known.
struct Outgoing {
    SDL_Event event;
    bool known;
    Uint32 ms;
};

// What the reader keeps between pumps: the events SDL's queue had no room
// for yet, the report times of those it took, the watch on /dev/input and
// the devices looked at and left alone (each reported once).
struct Reader {
    bool opened = false;
    std::vector<Outgoing> waiting;
    linux_layer::EventTimes times;
    int set = -1;      // the epoll set
    int watcher = -1;  // inotify
    int inputWatch = -1, devWatch = -1;
    std::vector<std::string> reported;    // paths left alone, until they go
    std::vector<std::string> unreadable;  // paths that could not be opened
};

Reader& reader() {
    static Reader& kept = *new Reader;
    return kept;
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
// screen or absolute pointer. A panel that has single-touch axes with
// BTN_TOUCH beside protocol A is read by those.
bool TouchKind(libevdev* evdev, touch::Kind& kind) {
    const bool positions = HasAbs(evdev, ABS_MT_POSITION_X) && HasAbs(evdev, ABS_MT_POSITION_Y);
    const bool single = HasAbs(evdev, ABS_X) && HasAbs(evdev, ABS_Y);
    if (positions && HasAbs(evdev, ABS_MT_SLOT) && HasAbs(evdev, ABS_MT_TRACKING_ID)) {
        kind = touch::Kind::kMultiTouch;
    } else if (single && HasKey(evdev, BTN_TOUCH)) {
        kind = touch::Kind::kTouchScreen;
    } else if (positions && !HasAbs(evdev, ABS_MT_SLOT)) {
        kind = touch::Kind::kMultiTouchA;
    } else if (single && HasKey(evdev, BTN_LEFT)) {
        kind = touch::Kind::kPointer;
    } else if (single && HasAbs(evdev, ABS_PRESSURE)) {
        kind = touch::Kind::kPressure;
    } else {
        return false;
    }
    return true;
}

// Why a device is no touch device, for its line.
std::string NoTouchReason(libevdev* evdev) {
    if (HasAbs(evdev, ABS_MT_SLOT)) return "slots without tracking ids or positions";
    if (!HasAbs(evdev, ABS_X) || !HasAbs(evdev, ABS_Y)) return "no absolute x and y";
    return "absolute x and y without BTN_TOUCH, BTN_LEFT or ABS_PRESSURE";
}

touch::Range AxisRange(libevdev* evdev, unsigned int code) {
    const input_absinfo* info = libevdev_get_abs_info(evdev, code);
    return info ? touch::Range{info->minimum, info->maximum} : touch::Range{};
}

// A touch setting: the environment's value, else the configuration file's.
std::string SettingText(const char* variable, const char* key, const char* fallback) {
    const char* named = std::getenv(variable);
    if (named && *named) return named;
    const ZConfig config("config", false);
    return config.readEntry("TOUCH", key, fallback).latin1();
}

struct TouchSettings {
    touch::PerDevice<touch::Calibration> calibration;
    touch::PerDevice<touch::Pressure> pressure;
};

TouchSettings& settings() {
    static TouchSettings& read = *new TouchSettings;
    return read;
}

void ReadSettings() {
    TouchSettings read;
    const std::string calibration =
        SettingText("VORLA_TOUCH_CALIBRATION", "Calibration", touch::Calibration().text.c_str());
    if (!touch::ParseCalibrations(calibration, read.calibration)) {
        std::fprintf(stderr, "vorla: touch: calibration \"%s\" not understood, none used\n",
                     calibration.c_str());
    }
    const std::string pressure =
        SettingText("VORLA_TOUCH_PRESSURE", "Pressure", touch::Pressure().text.c_str());
    if (!touch::ParsePressures(pressure, read.pressure)) {
        std::fprintf(stderr, "vorla: touch: pressure \"%s\" not understood, %s used\n",
                     pressure.c_str(), touch::Pressure().text.c_str());
    }
    settings() = read;
}

bool IsMultiTouch(touch::Kind kind) {
    return kind == touch::Kind::kMultiTouch || kind == touch::Kind::kMultiTouchA;
}

touch::Shape ShapeOf(libevdev* evdev, touch::Kind kind, const std::string& name) {
    const bool multi = IsMultiTouch(kind);
    touch::Shape shape;
    shape.kind = kind;
    shape.x = AxisRange(evdev, multi ? ABS_MT_POSITION_X : ABS_X);
    shape.y = AxisRange(evdev, multi ? ABS_MT_POSITION_Y : ABS_Y);
    shape.calibration = settings().calibration.For(name);
    if (kind == touch::Kind::kPressure) {
        shape.pressureAbove =
            touch::PressureThreshold(settings().pressure.For(name), AxisRange(evdev, ABS_PRESSURE));
    }
    return shape;
}

enum class Opening { kOpened, kAbsent, kRefused, kNoEventDevice };

// The device at path under the system root; without evdev when it is not
// there, cannot be opened or is no event device (`problem` says why).
Device OpenDevice(const std::string& path, Opening& opening, std::string& problem) {
    Device device;
    device.path = path;
    const int fd = open(platform::systemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opening = errno == ENOENT ? Opening::kAbsent : Opening::kRefused;
        problem = std::string("cannot be opened: ") + std::strerror(errno);
        return device;
    }
    const int refused = libevdev_new_from_fd(fd, &device.evdev);
    if (refused < 0) {
        close(fd);
        device.evdev = nullptr;
        opening = Opening::kNoEventDevice;
        problem = std::string("no event device: ") + std::strerror(-refused);
        return device;
    }
    opening = Opening::kOpened;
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

const char* KindName(touch::Kind kind) {
    switch (kind) {
    case touch::Kind::kTouchScreen: return "touch screen";
    case touch::Kind::kMultiTouch: return "multitouch (protocol B)";
    case touch::Kind::kMultiTouchA: return "multitouch (protocol A)";
    case touch::Kind::kPressure: return "pressure panel";
    case touch::Kind::kPointer: return "absolute pointer";
    }
    return "";
}

// "<name> (<path>)", as every line names a device.
std::string Named(const Device& device) {
    return device.name + " (" + device.path + ")";
}

void PrintTouch(const Device& device) {
    const touch::Shape& shape = device.translator->shape();
    char ranges[160];
    std::snprintf(ranges, sizeof ranges, ": %s, x %d-%d y %d-%d", KindName(shape.kind),
                  shape.x.minimum, shape.x.maximum, shape.y.minimum, shape.y.maximum);
    std::string line = Named(device) + ranges;
    if (shape.kind == touch::Kind::kPressure) {
        const touch::Range range = AxisRange(device.evdev, ABS_PRESSURE);
        char pressure[96];
        std::snprintf(pressure, sizeof pressure, " pressure %d-%d touched above %g", range.minimum,
                      range.maximum, shape.pressureAbove);
        line += pressure;
    }
    line += " calibration " + shape.calibration.text;
    if (!device.timed) line += ", no report times";
    linux_layer::PrintDeviceLine("touch", line);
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
    for (const unsigned int code : {ABS_X, ABS_Y, ABS_PRESSURE})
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

// Asks for report times on the monotonic clock, the clock NowMs reads.
bool ReportsOnMonotonicClock(libevdev* evdev) {
    return libevdev_set_clock_id(evdev, CLOCK_MONOTONIC) == 0;
}

// Takes a device to read as touch; false when it is none.
bool TakeTouch(Device& device) {
    touch::Kind kind;
    if (!TouchKind(device.evdev, kind)) return false;
    device.role = Role::kTouch;
    device.timed = ReportsOnMonotonicClock(device.evdev);
    device.translator =
        std::make_unique<touch::Translator>(ShapeOf(device.evdev, kind, device.name));
    device.translator->Start(CurrentState(device.evdev, kind));
    PrintTouch(device);
    return true;
}

// Takes a keyboard or keypad for the program alone; false when the grab
// fails.
bool TakeKeyboard(Device& device, keys::KeyUse use) {
    const char* kind = use == keys::KeyUse::kKeyboard ? "keyboard" : "keypad";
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

Choice& choice() {
    static Choice& made = *new Choice;
    return made;
}

bool Holds(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// A device that is not read, or could not be opened: its line, once until
// it goes.
void LeftAlone(std::vector<std::string>& paths, const std::string& path, const std::string& line,
               const char* kind = "input") {
    if (Holds(paths, path)) return;
    paths.push_back(path);
    linux_layer::PrintDeviceLine(kind, line);
}

void Forget(const std::string& path) {
    for (std::vector<std::string>* paths : {&reader().reported, &reader().unreadable})
        paths->erase(std::remove(paths->begin(), paths->end(), path), paths->end());
}

// Why a device that is no keyboard to take and no touch device to read is
// left alone.
std::string LeftAloneReason(libevdev* evdev, const Choice& choice, bool touchFits) {
    // A device that fits is read unless the environment names others.
    if (choice.touchNamed && !touchFits) return "named as touch, but " + NoTouchReason(evdev);
    if (choice.touchNamed || choice.keyboardsNamed) {
        return "not named in VORLA_TOUCH_DEVICES or VORLA_KEYBOARDS";
    }
    return NoTouchReason(evdev) + ", and no keyboard to take";
}

// A device that comes back, or comes while one went away, takes over the
// descriptor number of the one gone (the one of its name first), which the
// program's waits may still watch.
void TakeStandIn(Device& device) {
    std::vector<Device>& all = devices();
    auto gone = std::find_if(all.begin(), all.end(), [&](const Device& d) {
        return !d.evdev && d.fd >= 0 && d.name == device.name;
    });
    if (gone == all.end()) {
        gone = std::find_if(all.begin(), all.end(),
                            [](const Device& d) { return !d.evdev && d.fd >= 0; });
    }
    if (gone == all.end()) return;
    if (dup2(device.fd, gone->fd) < 0) return;
    close(device.fd);
    device.fd = gone->fd;
    libevdev_change_fd(device.evdev, device.fd);
    all.erase(gone);
}

void Watch(int fd) {
    epoll_event watched{};
    watched.events = EPOLLIN;
    watched.data.fd = fd;
    if (reader().set >= 0) epoll_ctl(reader().set, EPOLL_CTL_ADD, fd, &watched);
}

void Unwatch(int fd) {
    if (reader().set >= 0) epoll_ctl(reader().set, EPOLL_CTL_DEL, fd, nullptr);
}

void Take(Device device) {
    const Choice& choice = ::choice();
    touch::Kind kind;
    const bool touchFits = TouchKind(device.evdev, kind);
    bool taken = false;
    if (choice.Wants(choice.touch, choice.touchNamed, device.path, touchFits)) {
        taken = TakeTouch(device);
    }
    const keys::KeyUse keyUse = touchFits ? keys::KeyUse::kNone : keys::KeyUseOf(device.evdev);
    const bool keysWanted = !taken && choice.Wants(choice.keyboards, choice.keyboardsNamed,
                                                   device.path, keyUse != keys::KeyUse::kNone);
    if (keysWanted && keyUse == keys::KeyUse::kLeftToSystem) {
        // The system's power-key handling must go on seeing it.
        LeftAlone(reader().reported, device.path, device.name + " not grabbed: it has a power key",
                  "keypad");
        CloseDevice(device);
        return;
    }
    if (keysWanted) {
        // A device named as a keyboard is grabbed whatever keys it has.
        taken =
            TakeKeyboard(device, keyUse == keys::KeyUse::kNone ? keys::KeyUse::kKeyboard : keyUse);
    }
    if (!taken) {
        LeftAlone(
            reader().reported, device.path,
            Named(device) + ": left alone, " + LeftAloneReason(device.evdev, choice, touchFits));
        CloseDevice(device);
        return;
    }
    TakeStandIn(device);
    Watch(device.fd);
    devices().push_back(std::move(device));
}

bool IsOpen(const std::string& path) {
    return std::any_of(devices().begin(), devices().end(),
                       [&](const Device& d) { return d.evdev && d.path == path; });
}

// Looks at the device at path (under the system root), unless it is read
// already or was left alone. One that cannot be opened (yet: its
// permissions may be set just after it comes) is tried again at the next
// change.
void Consider(const std::string& path) {
    if (IsOpen(path) || Holds(reader().reported, path)) return;
    Opening opening;
    std::string problem;
    Device device = OpenDevice(path, opening, problem);
    if (opening == Opening::kOpened) {
        Forget(path);
        Take(std::move(device));
    } else if (opening == Opening::kNoEventDevice) {
        LeftAlone(reader().reported, path, path + ": left alone, " + problem);
    } else if (opening == Opening::kRefused) {
        LeftAlone(reader().unreadable, path, path + ": " + problem);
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
    Reader& kept = reader();
    for (int* fd : {&kept.watcher, &kept.set}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    kept = Reader();
}

// A descriptor that never becomes readable, to stand in for a device that
// went away.
int QuietDescriptor() {
    static const int quiet = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return quiet;
}

// The report's kernel time in NowMs's milliseconds: both read the monotonic
// clock the same way (seconds and the milliseconds below them, modulo
// 2^32). A time ahead of now is no time on that clock.
bool ReportMs(const Device& device, const input_event& report, Uint32& ms) {
    if (!device.timed) return false;
    const Uint64 whole = static_cast<Uint64>(report.input_event_sec) * 1000 +
                         static_cast<Uint64>(report.input_event_usec) / 1000;
    ms = static_cast<Uint32>(whole);
    return static_cast<Sint32>(NowMs() - ms) >= 0;
}

// Hands the waiting events to SDL's queue in order, as far as it takes
// them; false when some are left waiting.
bool PushWaiting() {
    Reader& kept = reader();
    size_t pushed = 0;
    for (; pushed < kept.waiting.size(); ++pushed) {
        Outgoing& out = kept.waiting[pushed];
        kept.times.Tag(out.event);
        if (SDL_PushEvent(&out.event) != 0) break;
        kept.times.Pushed(out.event, out.known, out.ms);
    }
    kept.waiting.erase(kept.waiting.begin(), kept.waiting.begin() + static_cast<long>(pushed));
    return kept.waiting.empty();
}

void Queue(const std::vector<SDL_Event>& events, bool known, Uint32 ms) {
    for (const SDL_Event& event : events)
        reader().waiting.push_back(Outgoing{event, known, ms});
}

// One event of the device; `resync`: it is one of libevdev's after
// SYN_DROPPED, whose report has no time of its own.
void Deliver(Device& device, const input_event& event, bool resync) {
    std::vector<SDL_Event> events;
    if (device.role == Role::kTouch) {
        device.translator->Feed(event, events);
    } else {
        SDL_Event key;
        if (device.keys.Feed(event, key)) events.push_back(key);
    }
    Uint32 ms = 0;
    const bool known = !resync && !events.empty() && ReportMs(device, event, ms);
    Queue(events, known, ms);
}

void Gone(Device& device) {
    linux_layer::PrintDeviceLine(device.role == Role::kTouch ? "touch" : "keyboard",
                                 Named(device) + ": went away");
    std::vector<SDL_Event> events;
    if (device.translator) device.translator->Lost(events);
    Queue(events, false, 0);
    Unwatch(device.fd);
    libevdev_free(device.evdev);
    device.evdev = nullptr;
    if (QuietDescriptor() < 0 || dup2(QuietDescriptor(), device.fd) < 0) {
        close(device.fd);
        device.fd = -1;
    }
}

// Reads what the device has ready, resynchronising after SYN_DROPPED.
void Drain(Device& device) {
    unsigned int flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event;
        const int status = libevdev_next_event(device.evdev, flags, &event);
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            // SYN_DROPPED first, then the state now, ending in SYN_REPORT.
            Deliver(device, event, true);
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (status == LIBEVDEV_READ_STATUS_SUCCESS) {
            Deliver(device, event, flags == LIBEVDEV_READ_FLAG_SYNC);
        } else if (status == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
            flags = LIBEVDEV_READ_FLAG_NORMAL;
        } else if (status == -EAGAIN || status == -EINTR) {
            return;
        } else {
            Gone(device);
            return;
        }
    }
}

// /dev/input under the system root, watched for devices that come, change
// their permissions or go; before it exists, /dev for its coming.
void WatchInputDirectory() {
    Reader& kept = reader();
    constexpr uint32_t kDeviceChanges =
        IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
    kept.inputWatch = inotify_add_watch(kept.watcher, platform::systemPath("/dev/input").c_str(),
                                        kDeviceChanges | IN_ONLYDIR);
    if (kept.inputWatch < 0 && kept.devWatch < 0) {
        kept.devWatch = inotify_add_watch(kept.watcher, platform::systemPath("/dev").c_str(),
                                          IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    }
}

void OpenWatch() {
    Reader& kept = reader();
    kept.set = epoll_create1(EPOLL_CLOEXEC);
    kept.watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (kept.watcher < 0) return;
    WatchInputDirectory();
    Watch(kept.watcher);
}

void ConsiderAll() {
    for (const std::string& path : EventDevices())
        Consider(path);
}

// A name in /dev/input that the reader may take: an event device, or a
// device named in the environment.
bool Candidate(const std::string& path, const std::string& name) {
    int number = 0;
    char rest = 0;
    if (std::sscanf(name.c_str(), "event%d%c", &number, &rest) == 1) return true;
    const Choice& chosen = choice();
    for (const auto* named : {&chosen.touch, &chosen.keyboards}) {
        if (std::find(named->begin(), named->end(), path) != named->end()) return true;
    }
    return false;
}

void Changed(const inotify_event& change) {
    Reader& kept = reader();
    if (change.mask & IN_Q_OVERFLOW) {
        ConsiderAll();
        return;
    }
    if (change.wd == kept.devWatch && change.len > 0 && std::strcmp(change.name, "input") == 0) {
        WatchInputDirectory();
        if (kept.inputWatch >= 0) {
            inotify_rm_watch(kept.watcher, kept.devWatch);
            kept.devWatch = -1;
            ConsiderAll();
        }
        return;
    }
    if (change.wd != kept.inputWatch) return;
    if (change.mask & IN_IGNORED) {
        kept.inputWatch = -1;
        WatchInputDirectory();
        return;
    }
    if (change.len == 0) return;
    const std::string path = std::string("/dev/input/") + change.name;
    if (!Candidate(path, change.name)) return;
    if (change.mask & (IN_DELETE | IN_MOVED_FROM)) {
        Forget(path);
    } else {
        Consider(path);
    }
}

// Takes what the watch has seen since the last look.
void ReadChanges() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = read(reader().watcher, buffer, sizeof buffer);
        if (length <= 0) return;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            // The kernel aligns each record (its name is padded with NULs).
            const auto* change = reinterpret_cast<const inotify_event*>(buffer + at);
            Changed(*change);
            at += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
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
    if (reader().opened) return;
    reader().opened = true;
    Choice& chosen = choice();
    chosen = Choice();
    chosen.touchNamed = NamedDevices("VORLA_TOUCH_DEVICES", chosen.touch);
    chosen.keyboardsNamed = NamedDevices("VORLA_KEYBOARDS", chosen.keyboards);
    ReadSettings();
    OpenWatch();
    std::vector<std::string> candidates = EventDevices();
    for (const std::string& named : chosen.touch)
        candidates.push_back(named);
    for (const std::string& named : chosen.keyboards)
        candidates.push_back(named);
    for (const std::string& path : candidates)
        Consider(path);
    // A touch device may come at any time, and SDL's mouse (/dev/input/mice)
    // would give its touches a second time: the pointer is the reader's
    // unless it is told to read none.
    if (!chosen.touchNamed || !chosen.touch.empty()) TurnOffSdlPointer();
    const bool readsTouch = std::any_of(devices().begin(), devices().end(),
                                        [](const Device& d) { return d.role == Role::kTouch; });
    if (!readsTouch) linux_layer::PrintDeviceLine("touch", "");
    static bool registered = false;
    if (!registered) registered = std::atexit(ReleaseInput) == 0;
}

void PlatformPumpInput() {
    if (!PushWaiting()) return;  // SDL's queue is full: the kernel keeps the rest
    std::vector<pollfd> polled;
    for (const Device& device : devices()) {
        if (device.evdev) polled.push_back(pollfd{device.fd, POLLIN, 0});
    }
    if (reader().watcher >= 0) polled.push_back(pollfd{reader().watcher, POLLIN, 0});
    if (polled.empty() || poll(polled.data(), polled.size(), 0) <= 0) return;
    auto ready = [&](int fd, short events) {
        return std::any_of(polled.begin(), polled.end(),
                           [&](const pollfd& p) { return p.fd == fd && (p.revents & events); });
    };
    for (Device& device : devices()) {
        if (device.evdev && ready(device.fd, POLLIN)) Drain(device);
        if (device.evdev && ready(device.fd, POLLHUP | POLLERR)) Gone(device);
    }
    if (reader().watcher >= 0 && ready(reader().watcher, POLLIN)) ReadChanges();
    PushWaiting();
}

bool PlatformEventTime(const SDL_Event& event, Uint32& ms) {
    return reader().times.Taken(event, ms);
}

int linux_layer::InputSetDescriptor() {
    return reader().set;
}

void linux_layer::CloseInput() {
    ReleaseInput();
}

bool PlatformKeyCanBeSent(int sym) {
    return keys::CanBeSent(sym);
}
