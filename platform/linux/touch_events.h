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
#include <utility>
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

// When a panel that tells a touch only by its pressure counts as touched:
// pressure above a raw value, or above a share of its range (from the
// range's minimum). `text` is how it was written.
struct Pressure {
    bool share = true;
    double value = 5;  // percent of the range, or the raw value
    std::string text = "5%";
};

// Reads a pressure threshold: a number ("30": above 30) or a percentage
// ("5%": above minimum + 5 % of maximum - minimum, 0 to 100). False, and
// `pressure` unchanged, for anything else.
bool ParsePressure(const std::string& text, Pressure& pressure);

// A setting for every device at once, and for some devices by their names.
template <typename Value>
struct PerDevice {
    Value general;
    std::vector<std::pair<std::string, Value>> named;

    // The device's own value when it has one, else the general one.
    const Value& For(const std::string& name) const {
        for (const auto& [device, value] : named) {
            if (device == name) return value;
        }
        return general;
    }
};

// Reads a per-device setting: entries separated by ';', each either a
// value for every device or "<device name>=<value>". A name is all of the
// entry before its last '=' (a value holds none), blanks around it removed,
// so it may hold spaces and '='; a backslash takes the next character as it
// is ("\;" for a ';' in a name, "\\" for a backslash). Empty entries are
// passed over. False, and `setting` unchanged, when an entry's value does
// not read, a name is empty, or two entries are for the same device (or
// two for every device).
bool ParseCalibrations(const std::string& text, PerDevice<Calibration>& setting);
bool ParsePressures(const std::string& text, PerDevice<Pressure>& setting);

// How a device reports its contact: BTN_TOUCH with ABS_X/ABS_Y; multitouch
// protocol B (slots; the first contact is the finger); multitouch protocol
// A (each report lists its contacts, each ended by SYN_MT_REPORT); a
// resistive panel with ABS_X/ABS_Y that tells a touch only by ABS_PRESSURE;
// or BTN_LEFT with ABS_X/ABS_Y (an absolute pointer such as a virtual
// machine's tablet).
enum class Kind { kTouchScreen, kMultiTouch, kMultiTouchA, kPressure, kPointer };

struct Shape {
    Kind kind = Kind::kTouchScreen;
    Range x, y;  // ABS_X/ABS_Y, or ABS_MT_POSITION_X/Y for multitouch
    Calibration calibration;
    double pressureAbove = 0;  // kPressure: touched while ABS_PRESSURE is above
};

// The raw pressure above which a panel with the given ABS_PRESSURE range
// counts as touched.
double PressureThreshold(const Pressure& pressure, const Range& range);

// The device's point (raw x, y) on the screen, in pixels, clamped to it.
SDL_Rect ScreenPoint(const Shape& shape, int x, int y);

// One device's reports turned into SDL events. Each SYN_REPORT gives, from
// the change since the report before: SDL_MOUSEBUTTONDOWN at the contact's
// point when it lands (a jump in the same report lands it at the new point),
// SDL_MOUSEMOTION with xrel/yrel from the previous point when it moves, and
// SDL_MOUSEBUTTONUP when it leaves (after the motion of its last move, when
// it moved in that report). Protocol A: a report without contacts lifts the
// finger; with the finger down it follows the listed contact nearest to it,
// else the first listed lands; a contact that gives ABS_MT_TOUCH_MAJOR or
// ABS_MT_PRESSURE 0 is a lifted one, and the last contact of a report needs
// no SYN_MT_REPORT of its own. A pressure panel is touched while its
// pressure is above the threshold. After SYN_DROPPED libevdev gives the changes
// from the state it has handed out so far to the device's state now, ending
// in a SYN_REPORT: applied to the report under way, they make it the
// device's state (protocol A: the contacts listed before the loss are
// dropped).
class Translator {
public:
    explicit Translator(const Shape& shape);

    // The device's state when it is opened, as events (axis values, and for
    // protocol B each slot's tracking id and position and then the current
    // slot, and ABS_PRESSURE): the kernel sends an axis again only when it
    // changes, so a report that leaves one out means its value from here. A
    // contact that is down already gives no press, and no release when it
    // leaves.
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

    // Protocol A: a contact of the report under way.
    struct Contact {
        int x = 0, y = 0;
        bool given = false;   // some axis of it came
        bool lifted = false;  // its touch major or pressure is 0
    };

    void Apply(const input_event& event);
    void ApplyAbs(int code, int value);
    void ApplyContactAbs(int code, int value);
    void EndContact();
    void FollowFinger();
    void FollowContacts();
    void FollowPressure();
    void Report(std::vector<SDL_Event>& out);

    Shape shape_;
    State committed_;             // as of the last SYN_REPORT
    State pending_;               // with the events of the report under way
    SDL_Rect point_{0, 0, 0, 0};  // the last point given to the program
    bool pointKnown_ = false;
    Contact contact_;                // protocol A: the contact being listed
    std::vector<Contact> contacts_;  // protocol A: the report's contacts
    int pressure_ = 0;               // kPressure: ABS_PRESSURE
    bool liftFirst_ = false;         // kPressure: pressed at opening, not yet lifted
};

}  // namespace touch
