// The phone's device nodes and their requests, as the program issues them;
// each layer turns them into what its devices take.
#pragma once

#include <string>

namespace phone {

enum class Node { Other, FrameBuffer, KeyLight, Vibrator };

constexpr unsigned long kFrameBufferBlank = 0x4619;  // FBIOBLANK; 1 on, 0 off
constexpr unsigned long kKeyLightOn = 0xF0;
constexpr unsigned long kKeyLightOff = 0xF2;
constexpr unsigned long kVibratorStart = 0x4004BB01;  // with a pointer to 1
constexpr unsigned long kVibratorStop = 0xBB02;       // with a pointer to 0

// The node's name under /dev: one plain path component, or "" for any other
// path (which then opens nothing).
std::string NodeName(const char* path);
// fb0, keylight and vibrator; anything else is Node::Other.
Node NodeOf(const std::string& name);

// What one request asks of its node.
enum class Action { Invalid, ScreenOn, ScreenOff, KeyLightOn, KeyLightOff, PulseStart, PulseStop };
Action ValueRequest(Node node, unsigned long request, long arg);
Action PointerRequest(Node node, unsigned long request, const int* arg);

}  // namespace phone
