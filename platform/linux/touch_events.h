// What the linux layer's own input reader makes of evdev events, free of any
// device: a touch screen's or an absolute pointer's reports become the SDL
// mouse events the program handles (keys: key_table.h). The reader
// (evdev_input.cpp) feeds these from libevdev; the tests feed them recorded
// sequences.
#pragma once

#include <SDL.h>
#include <linux/input.h>

#include <array>
#include <string>
#include <vector>

namespace touch {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

// An axis's range as input_absinfo gives it.
struct Range {
    int minimum = 0;
    int maximum = 0;
};

// Where a contact lands, in the form libinput's calibration matrix takes:
// with x and y normalised to 0..1 over their ranges, the screen point is
// (a*x + b*y + c, d*x + e*y + f), again 0..1 over the screen's width and
// height. `text` is how it was written, "none" for the identity.
struct Calibration {
    std::array<double, 6> matrix{1, 0, 0, 0, 1, 0};
    std::string text = "none";
};

// Reads a calibration: "none"; words among "swap-xy", "invert-x" and
// "invert-y" separated by commas or spaces, applied in the order written;
// or the six numbers of the matrix separated by spaces or commas. False, and
// `calibration` unchanged, for anything else.
bool ParseCalibration(const std::string& text, Calibration& calibration);

// How a device reports its contact: BTN_TOUCH with ABS_X/ABS_Y, multitouch
// protocol B (slots; the first contact is the finger), or BTN_LEFT with
// ABS_X/ABS_Y (an absolute pointer such as a virtual machine's tablet).
enum class Kind { kTouchScreen, kMultiTouch, kPointer };

struct Shape {
    Kind kind = Kind::kTouchScreen;
    Range x, y;  // ABS_X/ABS_Y, or ABS_MT_POSITION_X/Y for kMultiTouch
    Calibration calibration;
};

// The device's point (raw x, y) on the screen, in pixels, clamped to it.
SDL_Rect ScreenPoint(const Shape& shape, int x, int y);

// One device's reports turned into SDL events. Each SYN_REPORT gives, from
// the change since the report before: SDL_MOUSEBUTTONDOWN at the contact's
// point when it lands (a jump in the same report lands it at the new point),
// SDL_MOUSEMOTION with xrel/yrel from the previous point when it moves, and
// SDL_MOUSEBUTTONUP when it leaves (after the motion of its last move, when
// it moved in that report). After SYN_DROPPED libevdev gives the changes
// from the state it has handed out so far to the device's state now, ending
// in a SYN_REPORT: applied to the report under way, they make it the
// device's state.
class Translator {
public:
    explicit Translator(const Shape& shape);

    // The device's state when it is opened, as events (axis values, and for
    // protocol B each slot's tracking id and position and then the current
    // slot): the kernel sends an axis again only when it changes, so a
    // report that leaves one out means its value from here. A contact that
    // is down already gives no press, and no release when it leaves.
    void Start(const std::vector<input_event>& state);

    // Takes one event; appends to `out` what a completed report gives.
    void Feed(const input_event& event, std::vector<SDL_Event>& out);

    // The device went away: a contact that is down leaves where it was.
    void Lost(std::vector<SDL_Event>& out);

    const Shape& shape() const { return shape_; }

private:
    static constexpr int kSlots = 16;
    struct Slot {
        int trackingId = -1;
        int x = 0, y = 0;
    };
    // The device's state as far as the program cares: the contact and, for
    // protocol B, the slots and which of them holds the finger.
    struct State {
        bool down = false;
        int x = 0, y = 0;
        std::array<Slot, kSlots> slots;
        int slot = 0;
        int finger = -1;
    };

    void Apply(const input_event& event);
    void ApplyAbs(int code, int value);
    void FollowFinger();
    void Report(std::vector<SDL_Event>& out);

    Shape shape_;
    State committed_;             // as of the last SYN_REPORT
    State pending_;               // with the events of the report under way
    SDL_Rect point_{0, 0, 0, 0};  // the last point given to the program
    bool pointKnown_ = false;
};

}  // namespace touch
