// The linux layer's own input: recorded evdev sequences of touch screens,
// multitouch panels and absolute pointers, and the SDL events they must give;
// the calibrations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "touch_events.h"

namespace {

using touch::Kind;

constexpr int kPanelMax = 1023;
constexpr int kTabletMax = 32767;

// The raw value a device with range 0..max sends for pixel p of size pixels.
int Raw(int p, int size, int max) {
    return p * max / (size - 1);
}

struct Ev {
    int type, code, value;
};

// The events of one report of a device with the given range, in pixels.
struct Recorder {
    int max;
    std::vector<Ev> events;

    Recorder& Abs(int code, int value) {
        events.push_back({EV_ABS, code, value});
        return *this;
    }
    Recorder& X(int p, int code = ABS_X) { return Abs(code, Raw(p, touch::kScreenWidth, max)); }
    Recorder& Y(int p, int code = ABS_Y) { return Abs(code, Raw(p, touch::kScreenHeight, max)); }
    Recorder& At(int x, int y) { return X(x).Y(y); }
    Recorder& MtAt(int x, int y) { return X(x, ABS_MT_POSITION_X).Y(y, ABS_MT_POSITION_Y); }
    Recorder& Slot(int slot) { return Abs(ABS_MT_SLOT, slot); }
    Recorder& Id(int id) { return Abs(ABS_MT_TRACKING_ID, id); }
    Recorder& Key(int code, int value) {
        events.push_back({EV_KEY, code, value});
        return *this;
    }
    Recorder& Syn(int code = SYN_REPORT) {
        events.push_back({EV_SYN, code, 0});
        return *this;
    }
};

touch::Shape Shape(Kind kind, int max, const char* calibration = "none") {
    touch::Shape shape;
    shape.kind = kind;
    shape.x = {0, max};
    shape.y = {0, max};
    EXPECT_TRUE(touch::ParseCalibration(calibration, shape.calibration)) << calibration;
    return shape;
}

std::string Describe(const SDL_Event& event) {
    char text[64];
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        std::snprintf(text, sizeof text, "%s %d,%d",
                      event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", event.button.x,
                      event.button.y);
        break;
    case SDL_MOUSEMOTION:
        std::snprintf(text, sizeof text, "motion %d,%d %+d,%+d%s", event.motion.x, event.motion.y,
                      event.motion.xrel, event.motion.yrel, event.motion.state ? " held" : "");
        break;
    default: std::snprintf(text, sizeof text, "event %d", event.type);
    }
    return text;
}

input_event Event(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

std::vector<std::string> Translate(const touch::Shape& shape, const std::vector<Ev>& events,
                                   bool lost = false, const std::vector<Ev>& start = {}) {
    touch::Translator translator(shape);
    std::vector<input_event> state;
    state.reserve(start.size());
    for (const Ev& ev : start)
        state.push_back(Event(ev.type, ev.code, ev.value));
    translator.Start(state);
    std::vector<SDL_Event> out;
    for (const Ev& ev : events)
        translator.Feed(Event(ev.type, ev.code, ev.value), out);
    if (lost) translator.Lost(out);
    std::vector<std::string> described;
    described.reserve(out.size());
    for (const SDL_Event& event : out)
        described.push_back(Describe(event));
    return described;
}

struct Case {
    const char* name;
    touch::Shape shape;
    std::vector<Ev> events;
    bool lost;  // the device goes away at the end
    std::vector<std::string> expected;
};

Recorder Panel() {
    return Recorder{kPanelMax, {}};
}
Recorder Tablet() {
    return Recorder{kTabletMax, {}};
}

std::vector<Case> Cases() {
    const touch::Shape panel = Shape(Kind::kTouchScreen, kPanelMax);
    const touch::Shape multi = Shape(Kind::kMultiTouch, kPanelMax);
    const touch::Shape tablet = Shape(Kind::kPointer, kTabletMax);
    return {
        {"tap",
         panel,
         Panel().At(120, 160).Key(BTN_TOUCH, 1).Syn().Key(BTN_TOUCH, 0).Syn().events,
         false,
         {"down 120,160", "up 120,160"}},
        {"a press with a jump lands at the new point, hover before it moves the pointer",
         tablet,
         Tablet()
             .At(10, 10)
             .Syn()
             .At(100, 200)
             .Key(BTN_LEFT, 1)
             .Syn()
             .At(110, 190)
             .Syn()
             .Key(BTN_LEFT, 0)
             .Syn()
             .events,
         false,
         {"motion 10,10 +0,+0", "down 100,200", "motion 110,190 +10,-10 held", "up 110,190"}},
        {"drag: relative moves from the previous point, no event within a pixel",
         panel,
         Panel()
             .At(20, 300)
             .Key(BTN_TOUCH, 1)
             .Syn()
             .Y(290)
             .Syn()
             .Y(280)
             .Syn()
             .Abs(ABS_Y, Raw(280, touch::kScreenHeight, kPanelMax) + 1)
             .Syn()
             .X(35)
             .Y(270)
             .Syn()
             .Key(BTN_TOUCH, 0)
             .Syn()
             .events,
         false,
         {"down 20,300", "motion 20,290 +0,-10 held", "motion 20,280 +0,-10 held",
          "motion 35,270 +15,-10 held", "up 35,270"}},
        {"a release that moves in its report: the motion, then the release there",
         panel,
         Panel().At(50, 50).Key(BTN_TOUCH, 1).Syn().At(60, 70).Key(BTN_TOUCH, 0).Syn().events,
         false,
         {"down 50,50", "motion 60,70 +10,+20 held", "up 60,70"}},
        {"a touch screen's position without a touch gives nothing",
         panel,
         Panel().At(50, 50).Syn().At(60, 60).Syn().events,
         false,
         {}},
        {"multitouch: the first contact is the finger, a second one changes nothing",
         multi,
         Panel()
             .Slot(0)
             .Id(1)
             .MtAt(50, 50)
             .Syn()
             .Slot(1)
             .Id(2)
             .MtAt(200, 200)
             .Syn()
             .MtAt(210, 180)
             .Syn()
             .Slot(0)
             .X(60, ABS_MT_POSITION_X)
             .Syn()
             .Id(-1)
             .Syn()
             .Slot(1)
             .MtAt(220, 170)
             .Syn()
             .Id(-1)
             .Syn()
             .Id(3)
             .MtAt(30, 40)
             .Syn()
             .events,
         false,
         {"down 50,50", "motion 60,50 +10,+0 held", "up 60,50", "down 30,40"}},
        {"multitouch: of two contacts landing together the lowest slot is the finger",
         multi,
         Panel().Slot(2).Id(7).MtAt(200, 10).Slot(1).Id(8).MtAt(100, 20).Syn().events,
         false,
         {"down 100,20"}},
        {"multitouch: single-touch axes beside the slots are not read twice",
         multi,
         Panel()
             .Slot(0)
             .Id(1)
             .MtAt(40, 40)
             .At(40, 40)
             .Key(BTN_TOUCH, 1)
             .Syn()
             .MtAt(50, 40)
             .At(50, 40)
             .Syn()
             .events,
         false,
         {"down 40,40", "motion 50,40 +10,+0 held"}},
        {"SYN_DROPPED: libevdev's changes to the device's state complete the report",
         panel,
         Panel()
             .At(100, 100)
             .Key(BTN_TOUCH, 1)
             .Syn()
             .X(150)
             .Y(130)
             .Syn(SYN_DROPPED)
             .X(120)
             .Syn()
             .events,
         false,
         {"down 100,100", "motion 120,130 +20,+30 held"}},
        {"SYN_DROPPED over a lost release: the state releases it",
         multi,
         Panel()
             .Slot(0)
             .Id(4)
             .MtAt(100, 100)
             .Syn()
             .MtAt(130, 100)
             .Syn(SYN_DROPPED)
             .Id(-1)
             .Syn()
             .events,
         false,
         {"down 100,100", "up 100,100"}},
        {"the device goes away with the finger down: released at its last point",
         panel,
         Panel().At(70, 80).Key(BTN_TOUCH, 1).Syn().Y(90).Syn().events,
         true,
         {"down 70,80", "motion 70,90 +0,+10 held", "up 70,90"}},
        {"the device goes away with nothing down: no release of its own",
         tablet,
         Tablet().At(70, 80).Key(BTN_LEFT, 1).Syn().Key(BTN_LEFT, 0).Syn().events,
         true,
         {"down 70,80", "up 70,80"}},
        {"a report cut short by the device going away gives nothing",
         panel,
         Panel().At(70, 80).Key(BTN_TOUCH, 1).events,
         true,
         {}},
    };
}

TEST(TouchTranslator, RecordedSequencesGiveTheirSdlEvents) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(Translate(c.shape, c.events, c.lost), c.expected) << c.name;
    }
}

// The kernel sends an axis only when it changes: a report without one means
// the value the device had, also from before the program opened it.
TEST(TouchTranslator, TheStateAtOpeningFillsWhatAReportLeavesOut) {
    const touch::Shape panel = Shape(Kind::kTouchScreen, kPanelMax);
    const touch::Shape multi = Shape(Kind::kMultiTouch, kPanelMax);
    const struct {
        const char* name;
        touch::Shape shape;
        std::vector<Ev> start, events;
        std::vector<std::string> expected;
    } cases[] = {
        {"a press at the x the device had",
         panel,
         Panel().At(100, 50).events,
         Panel().Y(200).Key(BTN_TOUCH, 1).Syn().events,
         {"down 100,200"}},
        {"a finger down at opening: no press, no release, the next touch counts",
         panel,
         Panel().At(100, 50).Key(BTN_TOUCH, 1).events,
         Panel().Y(60).Syn().Key(BTN_TOUCH, 0).Syn().Key(BTN_TOUCH, 1).Syn().events,
         {"down 100,60"}},
        {"protocol B: a new contact in the current slot, at the x that slot had",
         multi,
         Panel().Slot(0).Id(-1).MtAt(10, 10).Slot(1).Id(-1).MtAt(120, 90).Slot(1).events,
         Panel().Id(9).Y(300, ABS_MT_POSITION_Y).Syn().events,
         {"down 120,300"}},
        {"protocol B: a contact down at opening keeps a second one from being the finger",
         multi,
         Panel().Slot(0).Id(3).MtAt(10, 10).Slot(0).events,
         Panel()
             .Slot(1)
             .Id(4)
             .MtAt(50, 50)
             .Syn()
             .Slot(0)
             .Id(-1)
             .Syn()
             .Slot(1)
             .Id(-1)
             .Syn()
             .Id(5)
             .MtAt(60, 60)
             .Syn()
             .events,
         {"down 60,60"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translate(c.shape, c.events, false, c.start), c.expected) << c.name;
    }
}

// Presses at the panel's corners of raw (0, max) and (max, 0): where each
// calibration puts them on the screen.
TEST(TouchTranslator, EachCalibrationMovesThePress) {
    const struct {
        const char* calibration;
        const char* first;
        const char* second;
    } cases[] = {
        {"none", "0,319", "239,0"},
        {"swap-xy", "239,0", "0,319"},
        {"invert-x", "239,319", "0,0"},
        {"invert-y", "0,0", "239,319"},
        {"swap-xy,invert-x", "0,0", "239,319"},
        {"invert-x swap-xy", "239,319", "0,0"},
        {"0 -1 1 1 0 0", "0,0", "239,319"},
        {"0.5 0 0 0 0.5 0", "0,160", "120,0"},
        {"1,0,0.25,0,-1,1", "60,0", "239,319"},
    };
    const std::vector<Ev> presses = Panel()
                                        .Abs(ABS_X, 0)
                                        .Abs(ABS_Y, kPanelMax)
                                        .Key(BTN_TOUCH, 1)
                                        .Syn()
                                        .Key(BTN_TOUCH, 0)
                                        .Syn()
                                        .Abs(ABS_X, kPanelMax)
                                        .Abs(ABS_Y, 0)
                                        .Key(BTN_TOUCH, 1)
                                        .Syn()
                                        .events;
    for (const auto& c : cases) {
        const std::string first = c.first, second = c.second;
        EXPECT_EQ(Translate(Shape(Kind::kTouchScreen, kPanelMax, c.calibration), presses),
                  (std::vector<std::string>{"down " + first, "up " + first, "down " + second}))
            << c.calibration;
    }
}

TEST(TouchTranslator, CalibrationTextIsCheckedAndShownAsWritten) {
    const struct {
        const char* text;
        bool valid;
        const char* shown;
    } cases[] = {
        {"none", true, "none"},
        {" swap-xy , invert-y ", true, "swap-xy,invert-y"},
        {"1 0 0 0 1 0", true, "1 0 0 0 1 0"},
        {"1,0,0,0,1,0", true, "1 0 0 0 1 0"},
        {"", false, nullptr},
        {"rotate", false, nullptr},
        {"swap-xy,tilt", false, nullptr},
        {"1 0 0 0 1", false, nullptr},
        {"1 0 0 0 1 0 0", false, nullptr},
        {"1 0 0 0 1 x", false, nullptr},
        {"1 0 0 0 1 nan", false, nullptr},
    };
    for (const auto& c : cases) {
        touch::Calibration calibration;
        calibration.text = "before";
        EXPECT_EQ(touch::ParseCalibration(c.text, calibration), c.valid) << c.text;
        EXPECT_EQ(calibration.text, c.valid ? c.shown : "before") << c.text;
    }
}

TEST(TouchTranslator, AnAxisWithAnOffsetRangeMapsOntoTheScreen) {
    touch::Shape shape = Shape(Kind::kTouchScreen, 0);
    shape.x = {100, 3900};
    shape.y = {-50, 4050};
    const struct {
        int x, y, screenX, screenY;
    } cases[] = {
        {100, -50, 0, 0}, {3900, 4050, 239, 319}, {2000, 2000, 120, 160}, {0, 5000, 0, 319}};
    for (const auto& c : cases) {
        const SDL_Rect point = touch::ScreenPoint(shape, c.x, c.y);
        EXPECT_EQ(point.x, c.screenX) << c.x;
        EXPECT_EQ(point.y, c.screenY) << c.y;
    }
    shape.x = {5, 5};  // an empty range: everything at its start
    EXPECT_EQ(touch::ScreenPoint(shape, 900, 2000).x, 0);
}

}  // namespace
