#include "touch_events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace touch {
namespace {

using Matrix = std::array<double, 6>;

// `second` applied after `first`.
Matrix Compose(const Matrix& second, const Matrix& first) {
    // Each matrix is the top two rows of a 3x3 one whose last row is 0 0 1, so the offset of
    // `first` also passes through `second`. For "invert-x" after "swap-xy" the result is {0, -1,
    // 1, 1, 0, 0}: x becomes 1 - y, and y becomes x.
    const double a = second[0], b = second[1], c = second[2];
    const double d = second[3], e = second[4], f = second[5];
    return {a * first[0] + b * first[3],     a * first[1] + b * first[4],
            a * first[2] + b * first[5] + c, d * first[0] + e * first[3],
            d * first[1] + e * first[4],     d * first[2] + e * first[5] + f};
}

// The offsets of 1 bring a mirrored axis back into 0..1: "invert-x" takes 0.25 to -0.25 + 1 =
// 0.75. Words must match exactly, case included.
bool NamedMatrix(const std::string& word, Matrix& matrix) {
    static const std::pair<const char*, Matrix> kNamed[] = {
        {"swap-xy", {0, 1, 0, 1, 0, 0}},
        {"invert-x", {-1, 0, 1, 0, 1, 0}},
        {"invert-y", {1, 0, 0, 0, -1, 1}},
    };
    for (const auto& [name, named] : kNamed) {
        if (word == name) {
            matrix = named;
            return true;
        }
    }
    return false;
}

// Runs of commas and white space count as one separator, so no word is ever empty; Joined relies
// on that when it decides where a separator goes.
std::vector<std::string> Words(std::string text) {
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool Number(const std::string& word, double& value) {
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The whole word must be a number, so "1.5x" fails; the finite test turns away "nan", "inf"
    // and values too large for a double.
    return end != word.c_str() && *end == '\0' && std::isfinite(value);
}

// On failure the matrix may already be partly overwritten, so callers must pass a scratch one, as
// ParseCalibration does.
bool MatrixOfNumbers(const std::vector<std::string>& words, Matrix& matrix) {
    if (words.size() != matrix.size()) return false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!Number(words[i], matrix[i])) return false;
    }
    return true;
}

bool MatrixOfWords(const std::vector<std::string>& words, Matrix& matrix) {
    // A default Calibration holds the identity, so the first word's matrix comes through Compose
    // unchanged.
    matrix = Calibration().matrix;
    for (const std::string& word : words) {
        Matrix step;
        if (!NamedMatrix(word, step)) return false;
        matrix = Compose(step, matrix);
    }
    return true;
}

std::string Joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

double Normalised(const Range& range, int value) {
    // A range without width would divide by zero. A value outside a valid range is not clamped
    // here and gives a result below 0 or above 1, which Pixel brings back after the calibration.
    if (range.maximum <= range.minimum) return 0;
    // In doubles: a device may declare the whole range of int, whose width
    // overflows an int.
    const double minimum = range.minimum;
    return (value - minimum) / (range.maximum - minimum);
}

// Any calibrated place, however far off (or not a number), lands on the
// screen.
Sint16 Pixel(double normalised, int size) {
    // The scale is size - 1 so that 1.0 gives the last pixel: with a width of 240, 1.0 gives 239
    // and 0.5 gives 119.5, rounded to 120.
    const double scaled = normalised * (size - 1);
    // Written as a negated test because a comparison with NaN is false: NaN goes to 0 along with
    // the negative values. The upper limit is applied before lround, so even infinity fits the
    // result type.
    if (!(scaled > 0)) return 0;
    return static_cast<Sint16>(std::lround(std::min(scaled, static_cast<double>(size - 1))));
}

SDL_Event ButtonEvent(Uint8 type, const SDL_Rect& point) {
    SDL_Event event{};
    event.button.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(point.x);
    event.button.y = static_cast<Uint16>(point.y);
    return event;
}

SDL_Event MotionEvent(const SDL_Rect& point, const SDL_Rect& from, bool down) {
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.state = down ? SDL_BUTTON(SDL_BUTTON_LEFT) : 0;
    event.motion.x = static_cast<Uint16>(point.x);
    event.motion.y = static_cast<Uint16>(point.y);
    event.motion.xrel = static_cast<Sint16>(point.x - from.x);
    event.motion.yrel = static_cast<Sint16>(point.y - from.y);
    return event;
}

}  // namespace

// The result is built in a local matrix and assigned only on success. The text is stored in a
// uniform form, numbers joined by spaces and words by commas: "swap-xy  invert-x" is kept as
// "swap-xy,invert-x". "none" counts only when it stands alone.
bool ParseCalibration(const std::string& text, Calibration& calibration) {
    const std::vector<std::string> words = Words(text);
    if (words.size() == 1 && words[0] == "none") {
        calibration = Calibration();
        return true;
    }
    Matrix matrix;
    if (MatrixOfNumbers(words, matrix)) {
        calibration = Calibration{matrix, Joined(words, " ")};
        return true;
    }
    // Without the test for empty, blank text would pass as a list of no words and give the
    // identity.
    if (!words.empty() && MatrixOfWords(words, matrix)) {
        calibration = Calibration{matrix, Joined(words, ",")};
        return true;
    }
    return false;
}

bool ParsePressure(const std::string& text, Pressure& pressure) {
    const std::vector<std::string> words = Words(text);
    if (words.size() != 1) return false;
    std::string number = words[0];
    const bool share = number.back() == '%';
    if (share) number.pop_back();
    double value = 0;
    if (!Number(number, value) || (share && (value < 0 || value > 100))) return false;
    pressure = Pressure{share, value, words[0]};
    return true;
}

double PressureThreshold(const Pressure& pressure, const Range& range) {
    if (!pressure.share) return pressure.value;
    const double minimum = range.minimum;
    const double width = std::max(static_cast<double>(range.maximum) - minimum, 0.0);
    return minimum + width * pressure.value / 100;
}

namespace {

struct Entry {
    bool named = false;
    std::string name, value;
};

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The entry as written, with the position of its last '=' that no backslash
// took (npos for none).
Entry ReadEntry(const std::string& raw, size_t equals) {
    Entry entry;
    if (equals == std::string::npos) {
        entry.value = Trimmed(raw);
        return entry;
    }
    entry.named = true;
    entry.name = Trimmed(raw.substr(0, equals));
    entry.value = Trimmed(raw.substr(equals + 1));
    return entry;
}

// The entries of a per-device setting, backslashes resolved.
std::vector<Entry> Entries(const std::string& text) {
    std::vector<Entry> entries;
    std::string raw;
    size_t equals = std::string::npos;
    auto finish = [&] {
        if (!Trimmed(raw).empty()) entries.push_back(ReadEntry(raw, equals));
        raw.clear();
        equals = std::string::npos;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            raw += text[++i];
        } else if (text[i] == ';') {
            finish();
        } else {
            if (text[i] == '=') equals = raw.size();
            raw += text[i];
        }
    }
    finish();
    return entries;
}

template <typename Value, typename Parse>
bool ParsePerDevice(const std::string& text, PerDevice<Value>& setting, Parse parse) {
    PerDevice<Value> read;
    bool general = false;
    for (const Entry& entry : Entries(text)) {
        Value value;
        if (!parse(entry.value, value) || (entry.named && entry.name.empty())) return false;
        const bool twice = entry.named
                               ? std::any_of(read.named.begin(), read.named.end(),
                                             [&](const auto& e) { return e.first == entry.name; })
                               : general;
        if (twice) return false;
        if (entry.named) {
            read.named.emplace_back(entry.name, value);
        } else {
            read.general = value;
            general = true;
        }
    }
    setting = read;
    return true;
}

}  // namespace

bool ParseCalibrations(const std::string& text, PerDevice<Calibration>& setting) {
    return ParsePerDevice(text, setting, ParseCalibration);
}

bool ParsePressures(const std::string& text, PerDevice<Pressure>& setting) {
    return ParsePerDevice(text, setting, ParsePressure);
}

// Calibrating before scaling lets the axes be swapped although the screen is not square: under
// "swap-xy" a contact at normalised (1, 0) becomes (0, 1), which is pixel (0, 319). The rectangle
// serves only as a point; its width and height stay 0.
SDL_Rect ScreenPoint(const Shape& shape, int x, int y) {
    const double nx = Normalised(shape.x, x);
    const double ny = Normalised(shape.y, y);
    const Matrix& m = shape.calibration.matrix;
    SDL_Rect point{};
    point.x = Pixel(m[0] * nx + m[1] * ny + m[2], kScreenWidth);
    point.y = Pixel(m[3] * nx + m[4] * ny + m[5], kScreenHeight);
    return point;
}

Translator::Translator(const Shape& shape) : shape_(shape) {}

void Translator::Start(const std::vector<input_event>& state) {
    for (const input_event& event : state)
        Apply(event);
    liftFirst_ = shape_.kind == Kind::kPressure && pressure_ > shape_.pressureAbove;
    contact_ = Contact();
    contacts_.clear();
    pending_.down = false;
    pending_.finger = -1;
    committed_ = pending_;
}

void Translator::Feed(const input_event& event, std::vector<SDL_Event>& out) {
    if (event.type != EV_SYN) {
        Apply(event);
    } else if (event.code == SYN_MT_REPORT) {
        EndContact();
    } else if (event.code == SYN_DROPPED) {
        // Protocol A: the contacts listed before the loss are a part of a
        // report; libevdev's state after it stands alone.
        contact_.given = false;
        contacts_.clear();
    } else if (event.code == SYN_REPORT) {
        Report(out);
    }
}

void Translator::Apply(const input_event& event) {
    if (event.type == EV_ABS) {
        ApplyAbs(event.code, event.value);
    } else if (event.type == EV_KEY &&
               (shape_.kind == Kind::kTouchScreen || shape_.kind == Kind::kPointer)) {
        const int button = shape_.kind == Kind::kPointer ? BTN_LEFT : BTN_TOUCH;
        if (event.code == button) pending_.down = event.value != 0;
    }
}

void Translator::ApplyAbs(int code, int value) {
    if (shape_.kind == Kind::kMultiTouchA) {
        ApplyContactAbs(code, value);
        return;
    }
    if (shape_.kind != Kind::kMultiTouch) {
        if (code == ABS_X) pending_.x = value;
        if (code == ABS_Y) pending_.y = value;
        if (code == ABS_PRESSURE) pressure_ = value;
        return;
    }
    if (code == ABS_MT_SLOT) {
        pending_.slot = value;
        return;
    }
    if (pending_.slot < 0 || pending_.slot >= kSlots) return;
    Slot& slot = pending_.slots[pending_.slot];
    if (code == ABS_MT_TRACKING_ID) slot.trackingId = value;
    if (code == ABS_MT_POSITION_X) slot.x = value;
    if (code == ABS_MT_POSITION_Y) slot.y = value;
}

void Translator::ApplyContactAbs(int code, int value) {
    if (code == ABS_MT_POSITION_X) contact_.x = value;
    if (code == ABS_MT_POSITION_Y) contact_.y = value;
    if ((code == ABS_MT_TOUCH_MAJOR || code == ABS_MT_PRESSURE) && value == 0) {
        contact_.lifted = true;
    }
    if (code == ABS_MT_POSITION_X || code == ABS_MT_POSITION_Y || code == ABS_MT_TOUCH_MAJOR ||
        code == ABS_MT_PRESSURE) {
        contact_.given = true;
    }
}

// Protocol A: a contact's axis that it leaves out keeps the value it had in
// the contact before.
void Translator::EndContact() {
    if (contact_.given && !contact_.lifted) contacts_.push_back(contact_);
    contact_.given = false;
    contact_.lifted = false;
}

// Protocol A: the finger down follows the contact nearest to it (the list
// has no order to go by); with none down the first contact listed lands.
void Translator::FollowContacts() {
    EndContact();
    State& state = pending_;
    state.down = !contacts_.empty();
    if (state.down) {
        auto distance = [&](const Contact& c) {
            const double dx = static_cast<double>(c.x) - committed_.x;
            const double dy = static_cast<double>(c.y) - committed_.y;
            return dx * dx + dy * dy;
        };
        const Contact& finger = committed_.down
                                    ? *std::min_element(contacts_.begin(), contacts_.end(),
                                                        [&](const Contact& a, const Contact& b) {
                                                            return distance(a) < distance(b);
                                                        })
                                    : contacts_.front();
        state.x = finger.x;
        state.y = finger.y;
    }
    contacts_.clear();
}

// A pressure panel already pressed at opening counts once it has lifted.
void Translator::FollowPressure() {
    const bool pressed = pressure_ > shape_.pressureAbove;
    if (!pressed) liftFirst_ = false;
    pending_.down = pressed && !liftFirst_;
}

// Protocol B: the finger is the contact that landed while no other was down
// (the lowest slot when several land in one report); it stays the finger
// until it leaves, and a second finger changes nothing.
void Translator::FollowFinger() {
    State& state = pending_;
    // Looks at the report before, so a second finger still down when the first leaves is not
    // promoted: with slots 0 and 1 down and slot 0 lifted, slot 1 is ignored until it lifts too. A
    // new finger needs a report that ended with no contact.
    const bool anyBefore = std::any_of(committed_.slots.begin(), committed_.slots.end(),
                                       [](const Slot& slot) { return slot.trackingId >= 0; });
    // Comparing ids rather than testing for -1 also catches a slot that passes from one contact to
    // another within a single report.
    if (state.finger >= 0 &&
        state.slots[state.finger].trackingId != committed_.slots[state.finger].trackingId) {
        state.finger = -1;  // it left (or its slot went to a new contact)
    }
    if (state.finger < 0 && committed_.finger < 0 && !anyBefore) {
        for (int i = 0; i < kSlots; ++i) {
            if (state.slots[i].trackingId >= 0) {
                state.finger = i;
                break;
            }
        }
    }
    state.down = state.finger >= 0;
    // The position is copied only while the finger is down, so when it leaves, x and y still hold
    // the last place followed, and the release is given there.
    if (state.down) {
        state.x = state.slots[state.finger].x;
        state.y = state.slots[state.finger].y;
    }
}

void Translator::Report(std::vector<SDL_Event>& out) {
    if (shape_.kind == Kind::kMultiTouch) FollowFinger();
    if (shape_.kind == Kind::kMultiTouchA) FollowContacts();
    if (shape_.kind == Kind::kPressure) FollowPressure();
    const State& now = pending_;
    const bool held = now.down || committed_.down;
    const bool tracked = held || shape_.kind == Kind::kPointer;
    const SDL_Rect point = ScreenPoint(shape_, now.x, now.y);
    const bool moved = (now.x != committed_.x || now.y != committed_.y) &&
                       (!pointKnown_ || point.x != point_.x || point.y != point_.y);
    if (now.down && !committed_.down) {
        out.push_back(ButtonEvent(SDL_MOUSEBUTTONDOWN, point));
    } else if (tracked && moved) {
        out.push_back(MotionEvent(point, pointKnown_ ? point_ : point, held));
    }
    if (!now.down && committed_.down) out.push_back(ButtonEvent(SDL_MOUSEBUTTONUP, point));
    if (tracked) {
        point_ = point;
        pointKnown_ = true;
    }
    committed_ = pending_;
}

void Translator::Lost(std::vector<SDL_Event>& out) {
    if (committed_.down) out.push_back(ButtonEvent(SDL_MOUSEBUTTONUP, point_));
    committed_ = State();
    pending_ = State();
    contact_ = Contact();
    contacts_.clear();
    pressure_ = 0;
    liftFirst_ = false;
}

}  // namespace touch
