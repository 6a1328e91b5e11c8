// Inside the linux layer: the devices it drives, found once, on first use
// (the program's global objects ask for the phone's backlight before main),
// each reported in one line on standard error (device_lines.h):
// - backlight: $VORLA_BACKLIGHT_DEVICE, else the best device of the
//   backlight class whose max_brightness is readable and above 0: of `type`
//   firmware before platform before raw (before none), then by name;
// - framebuffer: $SDL_FBDEV, else /dev/fb0, opened once for FBIOBLANK;
// - console: $VORLA_CONSOLE, else /dev/tty0, for the blanking timeout;
// - key light: an LED, $VORLA_KEYLIGHT_LED or the first whose name holds
//   "kbd_backlight", "keyboard-backlight", "button-backlight" or "keypad";
// - vibrator: an LED, $VORLA_VIBRATOR_LED or the first whose name holds
//   "vibrator" or "haptic", else an input device with force feedback,
//   $VORLA_VIBRATOR_INPUT or the first /dev/input/event* that has a rumble.
// Then the process's own out-of-memory score (/proc/self/oom_score_adj) is
// set to -1000, never killed, where it may be: its line gives the score.
// All paths lie under the system root ($VORLA_SYS_ROOT).
//
// Device trace lines of this layer ($VORLA_DEVICE_TRACE), each with the value
// actually sent to the kernel, and " failed" appended when it was refused:
//   backlight <value>       written to the backlight's brightness file
//   blank-timeout <minutes> the console's screen-blanking timeout
//   fbblank <value>         FBIOBLANK argument (0 unblank, 4 powerdown)
//   keylight <value>        written to the key light LED's brightness file
//   vibrate <ms>            one vibrator pulse, with its length
//   vt-unlock               after a crash: the console-switch lock released,
//                           the console back in text mode with the keyboard
//                           mode it had at start
// A device that is not there receives nothing and writes no line; the
// console's timeout is written (and traced) whether or not it was found.
#pragma once

#include <string>

namespace linux_layer {

constexpr int kProgramMaxLevel = 100;

struct Backlight {
    std::string dir;  // "" when there is none
    std::string name;
    std::string type;  // firmware, platform, raw, or "" when unreadable
    int max = 0;
    int phoneValue = 0;                 // the device's value at start
    int phoneLevel = kProgramMaxLevel;  // the same as a program level
};

struct Devices {
    Backlight backlight;
    std::string framebuffer;  // the path, "" when it could not be opened
    int framebufferFd = -1;
    std::string console;  // the path the timeout is written to
    bool consoleFound = false;
    int keyboardMode = -1;  // the console keyboard's mode at start (KDGKBMODE), or -1
    std::string keyLight;   // the LED's directory, or ""
    int keyLightMax = 1;
    std::string vibratorLed;  // the LED's directory, or ""
    std::string rumble;       // the force-feedback input device, or ""
    std::string oomScore;     // what became of the out-of-memory score, "" without one
};

// Found on first use, with their lines on standard error.
const Devices& TheDevices();
// Forgets them (closing the framebuffer), so that the next use looks again:
// for tests that build several fake device trees in one process.
void forgetDevices();

// Each device's finder, in its own unit.
Backlight FindBacklight();
// The value written to the backlight for a program level 0-100: the phone's
// own level gives back exactly the value read at start.
int BacklightValue(const Backlight& backlight, int level);
std::string ConsolePath();
// The console's escape sequence that sets its blanking timeout for the LCD
// sleep time in seconds, and that timeout in minutes.
int BlankMinutes(int seconds);
std::string BlankSequence(int minutes);
std::string FindRumbleDevice();
// The out-of-memory killer's score of a process it never kills.
constexpr int kOomScoreNeverKilled = -1000;
// Sets the process's out-of-memory score to kOomScoreNeverKilled: the score
// it then has ("-1000"), the one kept when that was refused ("0, lowering
// refused"), or "" when the system has none.
std::string ProtectFromOomKiller();

}  // namespace linux_layer
