// The device trace: with $VORLA_DEVICE_TRACE naming a file, every hardware
// request a layer makes is appended to it as one line (host_device.h and
// platform/linux/devnode.cpp list the lines of each layer). Each line is
// written whole at once, so a killed process leaves whole lines.
#pragma once

#include <SDL.h>

namespace trace {

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The length of a vibrator pulse, measured on the monotonic clock from its
// start request to its stop request.
class PulseClock {
public:
    void start();
    // The pulse's length in milliseconds, or -1 when no pulse was running.
    int stop();

private:
    bool running_ = false;
    Uint32 startMs_ = 0;
};

}  // namespace trace
