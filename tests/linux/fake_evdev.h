// The kernel's evdev interface, faked for tests of the linux layer's input
// reader on a fake system root: a FIFO stands for an event device node.
// A binary that links fake_evdev.cpp answers evdev's requests (EVIOCGBIT,
// EVIOCGABS, EVIOCGNAME, EVIOCGRAB, EVIOCSCLOCKID ...) on descriptors of such
// a FIFO from the device's description; every other ioctl goes to the C
// library. What the test writes into the FIFO is what the reader reads, as
// from the kernel; closing the test's end makes the reader's descriptor
// hang up, as a device that goes away does.
#pragma once

#include <linux/input.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fake_evdev {

struct Description {
    std::string name;
    std::vector<std::pair<int, int>> codes;           // (type, code), EV_ABS ones with axes
    std::vector<std::pair<int, input_absinfo>> axes;  // EV_ABS code and its range
    bool clockRefused = false;                        // EVIOCSCLOCKID fails, as on an old kernel
};

// Descriptions of the kinds of device the reader meets, axes 0..max.
Description ProtocolA(const std::string& name, int max);
Description ProtocolB(const std::string& name, int max);
Description TouchScreen(const std::string& name, int max);
Description PressurePanel(const std::string& name, int max, int pressureMax);
Description PowerButton(const std::string& name);

// What the reader asked of a device.
struct Requests {
    int clockId = -1;  // the last EVIOCSCLOCKID, -1 for none
    bool grabbed = false;
};

// One fake device node at a full path (its directory must exist).
class Node {
public:
    Node(const std::string& path, const Description& description);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Writes events as the kernel hands them out; false when they did not
    // all go in.
    bool Send(const std::vector<input_event>& events);
    // The device goes away: the node is removed and the reader hangs up.
    void Remove();
    const Requests& requests() const { return *requests_; }

private:
    std::string path_;
    int writer_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::shared_ptr<Requests> requests_;
};

// An event with its time in milliseconds on the monotonic clock.
input_event At(unsigned int ms, int type, int code, int value);

}  // namespace fake_evdev
