// Device nodes on the host. Requests for the phone's nodes go to the
// simulated device, or, when $VORLA_DEVICE_DIR is set, to the nodes of that
// directory; the desktop's own /dev is never touched.
#include "devnode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device_record.h"

namespace {

enum class Node { Other, FrameBuffer, KeyLight, Vibrator };

enum class Action { Invalid, ScreenOn, ScreenOff, KeyLightOn, KeyLightOff, PulseStart, PulseStop };

constexpr unsigned long kFrameBufferBlank = 0x4619;
constexpr unsigned long kKeyLightOn = 0xF0;
constexpr unsigned long kKeyLightOff = 0xF2;
constexpr unsigned long kVibratorStart = 0x4004BB01;
constexpr unsigned long kVibratorStop = 0xBB02;

// Simulated descriptors lie above any descriptor the kernel hands out, so
// they never stand for a real open file.
constexpr int kSimulatedFdBase = 0x40000000;

struct OpenNode {
    bool used = false;
    bool simulated = false;
    int fd = -1;
    Node node = Node::Other;
};

OpenNode openNodes[16];

const char* DeviceDirectory() {
    const char* dir = std::getenv("VORLA_DEVICE_DIR");
    return (dir && *dir) ? dir : nullptr;
}

// The node's name under /dev: one plain path component, or "" for any other
// path (which then opens nothing).
std::string NodeName(const char* path) {
    static const char kPrefix[] = "/dev/";
    if (!path || std::strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return "";
    const std::string name = path + sizeof kPrefix - 1;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return "";
    return name;
}

Node NodeOf(const std::string& name) {
    if (name == "fb0") return Node::FrameBuffer;
    if (name == "keylight") return Node::KeyLight;
    if (name == "vibrator") return Node::Vibrator;
    return Node::Other;
}

OpenNode* FreeSlot() {
    for (OpenNode& slot : openNodes) {
        if (!slot.used) return &slot;
    }
    return nullptr;
}

OpenNode* Find(int fd) {
    for (OpenNode& slot : openNodes) {
        if (slot.used && slot.fd == fd) return &slot;
    }
    return nullptr;
}

// The program only issues requests on these nodes, never reads or writes, so
// they are opened without blocking (a FIFO in the directory cannot hang us).
int OpenReal(const char* dir, const std::string& name, int flags) {
    const std::string path = std::string(dir) + "/" + name;
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
}

Action ValueRequest(Node node, unsigned long request, long arg) {
    if (node == Node::FrameBuffer && request == kFrameBufferBlank) {
        if (arg == 1) return Action::ScreenOn;
        if (arg == 0) return Action::ScreenOff;
    }
    if (node == Node::KeyLight && request == kKeyLightOn) return Action::KeyLightOn;
    if (node == Node::KeyLight && request == kKeyLightOff) return Action::KeyLightOff;
    return Action::Invalid;
}

Action PointerRequest(Node node, unsigned long request, const int* arg) {
    if (node != Node::Vibrator || !arg) return Action::Invalid;
    if (request == kVibratorStart && *arg == 1) return Action::PulseStart;
    if (request == kVibratorStop && *arg == 0) return Action::PulseStop;
    return Action::Invalid;
}

void Record(Action action) {
    switch (action) {
    case Action::ScreenOn: host::recordScreen(true); break;
    case Action::ScreenOff: host::recordScreen(false); break;
    case Action::KeyLightOn: host::recordKeyLight(true); break;
    case Action::KeyLightOff: host::recordKeyLight(false); break;
    case Action::PulseStart: host::recordVibrationStart(); break;
    case Action::PulseStop: host::recordVibrationStop(); break;
    case Action::Invalid: break;
    }
}

// A simulated node accepts only its own requests; a real node answers for
// itself, and what it accepted is recorded too.
template <typename Arg>
int Request(const OpenNode& node, unsigned long request, Arg arg, Action action) {
    int result = 0;
    if (node.simulated) {
        if (action == Action::Invalid) {
            errno = EINVAL;
            return -1;
        }
    } else {
        result = ::ioctl(node.fd, request, arg);
        if (result < 0) return result;
    }
    Record(action);
    return result;
}

}  // namespace

namespace dev {

int open(const char* path, int flags) {
    const std::string name = NodeName(path);
    const char* dir = DeviceDirectory();
    const Node node = NodeOf(name);
    OpenNode* slot = FreeSlot();
    if (name.empty() || (!dir && node == Node::Other)) {
        errno = ENOENT;
        return -1;
    }
    if (!slot) {
        errno = EMFILE;
        return -1;
    }
    const int fd =
        dir ? OpenReal(dir, name, flags) : kSimulatedFdBase + static_cast<int>(slot - openNodes);
    if (fd < 0) return -1;
    *slot = OpenNode{true, dir == nullptr, fd, node};
    return fd;
}

int ioctl(int fd, unsigned long request, long arg) {
    const OpenNode* node = Find(fd);
    if (!node) {
        errno = EBADF;
        return -1;
    }
    return Request(*node, request, arg, ValueRequest(node->node, request, arg));
}

int ioctl(int fd, unsigned long request, int arg) {
    return ioctl(fd, request, static_cast<long>(arg));
}

int ioctl(int fd, unsigned long request, int* arg) {
    const OpenNode* node = Find(fd);
    if (!node) {
        errno = EBADF;
        return -1;
    }
    return Request(*node, request, arg, PointerRequest(node->node, request, arg));
}

int close(int fd) {
    OpenNode* node = Find(fd);
    if (!node) {
        errno = EBADF;
        return -1;
    }
    const int result = node->simulated ? 0 : ::close(node->fd);
    *node = OpenNode();
    return result;
}

}  // namespace dev
