/*
 * Classifies device paths and requests without opening or driving anything. NodeOf matches the
 * bare name that NodeName yields, and the node decides which codes and arguments ValueRequest or
 * PointerRequest accepts.
 */
#include "phone_nodes.h"

#include <cstring>

namespace phone {

std::string NodeName(const char* path) {
    static const char kPrefix[] = "/dev/";
    // sizeof counts the terminating NUL, so five characters are compared: "/dev/fb0" leaves "fb0".
    if (!path || std::strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return "";
    std::string name = path + sizeof kPrefix - 1;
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
    // The null check has to precede the reads of *arg below. Code and pointed-to value must agree:
    // kVibratorStart with 0 is Invalid.
    if (node != Node::Vibrator || !arg) return Action::Invalid;
    if (request == kVibratorStart && *arg == 1) return Action::PulseStart;
    if (request == kVibratorStop && *arg == 0) return Action::PulseStop;
    return Action::Invalid;
}

}  // namespace phone
