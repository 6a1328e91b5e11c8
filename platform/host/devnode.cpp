// Device nodes on the host. Requests for the phone's nodes go to the
// simulated device, or, when $VORLA_DEVICE_DIR is set, to the nodes of that
// directory; the desktop's own /dev is never touched.
#include "devnode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "device_record.h"
#include "phone_nodes.h"

namespace {

using phone::Action;
using phone::Node;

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
    const std::string name = phone::NodeName(path);
    const char* dir = DeviceDirectory();
    const Node node = phone::NodeOf(name);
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
    return Request(*node, request, arg, phone::ValueRequest(node->node, request, arg));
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
    return Request(*node, request, arg, phone::PointerRequest(node->node, request, arg));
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
