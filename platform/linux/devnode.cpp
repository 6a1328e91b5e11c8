// The phone's device nodes on a Linux device. Each request becomes the
// kernel's standard interface for it:
// - /dev/fb0 FBIOBLANK: FBIOBLANK on the framebuffer SDL draws on ($SDL_FBDEV,
//   else /dev/fb0), with the kernel's values: the phone driver's 1 (on)
//   becomes FB_BLANK_UNBLANK (0), its 0 (off) FB_BLANK_POWERDOWN (4);
// - /dev/keylight 0xF0/0xF2: the brightness of the key light LED, the LED
//   class device named by $VORLA_KEYLIGHT_LED or else the first whose name
//   holds "kbd_backlight", "keyboard-backlight", "button-backlight" or
//   "keypad": its max_brightness on, 0 off;
// - /dev/vibrator pulses: the LED class vibrator named by $VORLA_VIBRATOR_LED
//   or else the first whose name holds "vibrator" or "haptic", through the
//   transient trigger; without one, the input device named by
//   $VORLA_VIBRATOR_INPUT or else the first /dev/input/event* with force
//   feedback, through a rumble effect. The pulse lasts from its start request
//   to its stop request; the device itself ends it after kMaxPulseMs should
//   the program die in between.
// All paths lie under the system root. A device that is not there fails to
// open, as a missing node does.
#include "devnode.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "device_trace.h"
#include "phone_nodes.h"
#include "platform_paths.h"
#include "sysfs.h"

namespace {

using phone::Action;
using phone::Node;

constexpr int kMaxPulseMs = 1000;

struct OpenNode {
    bool used = false;
    Node node = Node::Other;
    int fd = -1;      // the framebuffer, or the force-feedback input device
    std::string led;  // the LED's directory (key light, LED vibrator)
    int effect = -1;  // the uploaded rumble effect
    bool pulseRefused = false;
};

// Handles lie above any descriptor the kernel hands out, so they never stand
// for a real open file.
constexpr int kHandleBase = 0x40000000;
constexpr int kMaxOpenNodes = 16;
trace::PulseClock pulse;

// The program's global objects open nodes before main, so the table is built
// on first use, not at start-up.
OpenNode* OpenNodes() {
    static OpenNode nodes[kMaxOpenNodes];
    return nodes;
}

OpenNode* Find(int handle) {
    const int index = handle - kHandleBase;
    if (index < 0 || index >= kMaxOpenNodes) return nullptr;
    OpenNode* node = &OpenNodes()[index];
    return node->used ? node : nullptr;
}

int FreeHandle() {
    for (int i = 0; i < kMaxOpenNodes; ++i) {
        if (!OpenNodes()[i].used) return kHandleBase + i;
    }
    return -1;
}

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : fallback;
}

bool IsKeyLight(const std::string& name) {
    return sysfs::NameHasAny(name,
                             {"kbd_backlight", "keyboard-backlight", "button-backlight", "keypad"});
}

bool IsVibrator(const std::string& name) {
    return sysfs::NameHasAny(name, {"vibrator", "haptic"});
}

int OpenNonBlocking(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
}

bool HasRumble(int fd) {
    constexpr size_t kBitsPerLong = 8 * sizeof(unsigned long);
    unsigned long bits[FF_MAX / kBitsPerLong + 1] = {};
    if (::ioctl(fd, EVIOCGBIT(EV_FF, sizeof bits), bits) < 0) return false;
    return (bits[FF_RUMBLE / kBitsPerLong] >> (FF_RUMBLE % kBitsPerLong)) & 1;
}

int OpenRumbleAt(const std::string& path) {
    const int fd = OpenNonBlocking(path, O_RDWR);
    if (fd >= 0 && !HasRumble(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenRumbleDevice() {
    const char* named = std::getenv("VORLA_VIBRATOR_INPUT");
    if (named && *named) return OpenRumbleAt(platform::systemPath(named));
    for (int number = 0; number < 32; ++number) {
        const int fd =
            OpenRumbleAt(platform::systemPath("/dev/input/event" + std::to_string(number)));
        if (fd >= 0) return fd;
    }
    return -1;
}

bool PlayRumble(int fd, int effect, int play) {
    input_event event{};
    event.type = EV_FF;
    event.code = static_cast<__u16>(effect);
    event.value = play;
    return ::write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

bool StartRumble(OpenNode& node) {
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    effect.id = -1;
    effect.replay.length = kMaxPulseMs;
    effect.u.rumble.strong_magnitude = 0xFFFF;
    if (::ioctl(node.fd, EVIOCSFF, &effect) < 0) return false;
    node.effect = effect.id;
    return PlayRumble(node.fd, node.effect, 1);
}

bool StopRumble(OpenNode& node) {
    if (node.effect < 0) return false;
    const bool stopped = PlayRumble(node.fd, node.effect, 0);
    ::ioctl(node.fd, EVIOCRMFF, node.effect);
    node.effect = -1;
    return stopped;
}

bool StartTransient(const std::string& led) {
    return sysfs::WriteText(led + "/trigger", "transient") &&
           sysfs::WriteNumber(led + "/duration", kMaxPulseMs) &&
           sysfs::WriteNumber(led + "/state", 1) && sysfs::WriteNumber(led + "/activate", 1);
}

bool StopTransient(const std::string& led) {
    return sysfs::WriteNumber(led + "/activate", 0);
}

int Blank(const OpenNode& node, bool on) {
    const int value = on ? FB_BLANK_UNBLANK : FB_BLANK_POWERDOWN;
    const int result = ::ioctl(node.fd, FBIOBLANK, value);
    trace::Line("fbblank %d%s\n", value, result < 0 ? " failed" : "");
    return result;
}

int SwitchKeyLight(const OpenNode& node, bool on) {
    int value = 0;
    if (on && (!sysfs::ReadNumber(node.led + "/max_brightness", value) || value <= 0)) value = 1;
    const bool sent = sysfs::WriteNumber(node.led + "/brightness", value);
    trace::Line("keylight %d%s\n", value, sent ? "" : " failed");
    return sent ? 0 : -1;
}

int StartPulse(OpenNode& node) {
    pulse.start();
    node.pulseRefused = !(node.led.empty() ? StartRumble(node) : StartTransient(node.led));
    return node.pulseRefused ? -1 : 0;
}

int StopPulse(OpenNode& node) {
    const bool stopped = node.led.empty() ? StopRumble(node) : StopTransient(node.led);
    const int lengthMs = pulse.stop();
    if (lengthMs >= 0) {
        trace::Line("vibrate %d%s\n", lengthMs, node.pulseRefused || !stopped ? " failed" : "");
    }
    return stopped ? 0 : -1;
}

// Finds the device behind a phone node; false when there is none.
bool Attach(OpenNode& node) {
    switch (node.node) {
    case Node::FrameBuffer:
        node.fd = OpenNonBlocking(platform::systemPath(EnvOr("SDL_FBDEV", "/dev/fb0")), O_RDONLY);
        return node.fd >= 0;
    case Node::KeyLight:
        node.led = sysfs::FindClassDevice("leds", "VORLA_KEYLIGHT_LED", IsKeyLight);
        return !node.led.empty();
    case Node::Vibrator:
        node.led = sysfs::FindClassDevice("leds", "VORLA_VIBRATOR_LED", IsVibrator);
        if (node.led.empty()) node.fd = OpenRumbleDevice();
        return !node.led.empty() || node.fd >= 0;
    case Node::Other: break;
    }
    return false;
}

int Refuse(int error) {
    errno = error;
    return -1;
}

}  // namespace

namespace dev {

int open(const char* path, int /*flags*/) {
    const Node kind = phone::NodeOf(phone::NodeName(path));
    const int handle = FreeHandle();
    if (kind == Node::Other) return Refuse(ENOENT);
    if (handle < 0) return Refuse(EMFILE);
    OpenNode node;
    node.used = true;
    node.node = kind;
    if (!Attach(node)) return Refuse(ENOENT);
    OpenNodes()[handle - kHandleBase] = node;
    return handle;
}

int ioctl(int fd, unsigned long request, long arg) {
    const OpenNode* node = Find(fd);
    if (!node) return Refuse(EBADF);
    switch (phone::ValueRequest(node->node, request, arg)) {
    case Action::ScreenOn: return Blank(*node, true);
    case Action::ScreenOff: return Blank(*node, false);
    case Action::KeyLightOn: return SwitchKeyLight(*node, true);
    case Action::KeyLightOff: return SwitchKeyLight(*node, false);
    default: return Refuse(EINVAL);
    }
}

int ioctl(int fd, unsigned long request, int arg) {
    return ioctl(fd, request, static_cast<long>(arg));
}

int ioctl(int fd, unsigned long request, int* arg) {
    OpenNode* node = Find(fd);
    if (!node) return Refuse(EBADF);
    switch (phone::PointerRequest(node->node, request, arg)) {
    case Action::PulseStart: return StartPulse(*node);
    case Action::PulseStop: return StopPulse(*node);
    default: return Refuse(EINVAL);
    }
}

int close(int fd) {
    OpenNode* node = Find(fd);
    if (!node) return Refuse(EBADF);
    if (node->effect >= 0) StopRumble(*node);
    const int result = node->fd >= 0 ? ::close(node->fd) : 0;
    *node = OpenNode();
    return result;
}

}  // namespace dev
