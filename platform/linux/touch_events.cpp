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
    const double a = second[0], b = second[1], c = second[2];
    const double d = second[3], e = second[4], f = second[5];
    return {a * first[0] + b * first[3],     a * first[1] + b * first[4],
            a * first[2] + b * first[5] + c, d * first[0] + e * first[3],
            d * first[1] + e * first[4],     d * first[2] + e * first[5] + f};
}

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
    return end != word.c_str() && *end == '\0' && std::isfinite(value);
}

bool MatrixOfNumbers(const std::vector<std::string>& words, Matrix& matrix) {
    if (words.size() != matrix.size()) return false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!Number(words[i], matrix[i])) return false;
    }
    return true;
}

bool MatrixOfWords(const std::vector<std::string>& words, Matrix& matrix) {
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
    if (range.maximum <= range.minimum) return 0;
    // In doubles: a device may declare the whole range of int, whose width
    // overflows an int.
    const double minimum = range.minimum;
    return (value - minimum) / (range.maximum - minimum);
}

// Any calibrated place, however far off (or not a number), lands on the
// screen.
Sint16 Pixel(double normalised, int size) {
    const double scaled = normalised * (size - 1);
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
    if (!words.empty() && MatrixOfWords(words, matrix)) {
        calibration = Calibration{matrix, Joined(words, ",")};
        return true;
    }
    return false;
}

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
    pending_.down = false;
    pending_.finger = -1;
    committed_ = pending_;
}

void Translator::Feed(const input_event& event, std::vector<SDL_Event>& out) {
    if (event.type != EV_SYN) {
        Apply(event);
    } else if (event.code == SYN_REPORT) {
        Report(out);
    }
}

void Translator::Apply(const input_event& event) {
    if (event.type == EV_ABS) {
        ApplyAbs(event.code, event.value);
    } else if (event.type == EV_KEY && shape_.kind != Kind::kMultiTouch) {
        const int button = shape_.kind == Kind::kPointer ? BTN_LEFT : BTN_TOUCH;
        if (event.code == button) pending_.down = event.value != 0;
    }
}

void Translator::ApplyAbs(int code, int value) {
    if (shape_.kind != Kind::kMultiTouch) {
        if (code == ABS_X) pending_.x = value;
        if (code == ABS_Y) pending_.y = value;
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

// Protocol B: the finger is the contact that landed while no other was down
// (the lowest slot when several land in one report); it stays the finger
// until it leaves, and a second finger changes nothing.
void Translator::FollowFinger() {
    State& state = pending_;
    const bool anyBefore = std::any_of(committed_.slots.begin(), committed_.slots.end(),
                                       [](const Slot& slot) { return slot.trackingId >= 0; });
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
    if (state.down) {
        state.x = state.slots[state.finger].x;
        state.y = state.slots[state.finger].y;
    }
}

void Translator::Report(std::vector<SDL_Event>& out) {
    if (shape_.kind == Kind::kMultiTouch) FollowFinger();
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
}

}  // namespace touch
