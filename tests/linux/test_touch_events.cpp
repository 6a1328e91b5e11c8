// The linux layer's own input: recorded evdev sequences of touch screens,
// multitouch panels (protocols A and B), pressure panels and absolute
// pointers, and the SDL events they must give; the calibrations and
// pressure thresholds, per device.
#include <gtest/gtest.h>

#include <climits>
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
    // The product comes before the division because p / (size - 1) alone would be 0 for every
    // pixel but the last. The result truncates: pixel 120 of 240 with max 1023 gives 122760 / 239
    // = 513. Pixel 0 gives 0 and pixel size - 1 gives exactly max. Size must be above 1, and p *
    // max must fit an int, which even 319 * 32767 does.
    return p * max / (size - 1);
}

// An input_event without its time, kept to plain ints so that the tables below can be written with
// braces. Event() turns it into the kernel's struct.
struct Ev {
    int type, code, value;
};

// The events of one report of a device with the given range, in pixels.
struct Recorder {
    // Only the X and Y helpers and those built on them scale by this. Abs, Pressure, Slot and Id
    // store the number they are given, so tests can also send raw values between two pixels.
    int max;
    std::vector<Ev> events;

    // Appends one event and returns the recorder itself, so a sequence reads as one chain in
    // sending order. Nothing is grouped or sorted: the translator sees a report only where the
    // chain puts a Syn.
    Recorder& Abs(int code, int value) {
        events.push_back({EV_ABS, code, value});
        return *this;
    }
    // The code is a parameter so the same pixel can be sent as the single-touch axis or as
    // ABS_MT_POSITION_X. A call to X alone leaves y out of the report, which is how cases check
    // that a missing axis keeps its earlier value.
    Recorder& X(int p, int code = ABS_X) { return Abs(code, Raw(p, touch::kScreenWidth, max)); }
    Recorder& Y(int p, int code = ABS_Y) { return Abs(code, Raw(p, touch::kScreenHeight, max)); }
    Recorder& At(int x, int y) { return X(x).Y(y); }
    Recorder& MtAt(int x, int y) { return X(x, ABS_MT_POSITION_X).Y(y, ABS_MT_POSITION_Y); }
    Recorder& Slot(int slot) { return Abs(ABS_MT_SLOT, slot); }
    // In protocol B an id of 0 or more starts a contact in the current slot and -1 ends it. The
    // slot is the one last chosen with Slot(), and it stays chosen over later reports.
    Recorder& Id(int id) { return Abs(ABS_MT_TRACKING_ID, id); }
    Recorder& Key(int code, int value) {
        events.push_back({EV_KEY, code, value});
        return *this;
    }
    // The code decides what ends here: SYN_REPORT a whole report, SYN_MT_REPORT one contact of a
    // protocol A report, and SYN_DROPPED marks that the kernel's buffer overflowed and events were
    // lost.
    Recorder& Syn(int code = SYN_REPORT) {
        events.push_back({EV_SYN, code, 0});
        return *this;
    }
    // Protocol A: one contact of the report at a point, ended.
    Recorder& Contact(int x, int y) { return MtAt(x, y).Syn(SYN_MT_REPORT); }
    // A raw value, not scaled by max, so it can be set right at kThreshold or one step above it.
    // ABS_MT_PRESSURE of a multitouch contact is a different code and goes through Abs.
    Recorder& Pressure(int value) { return Abs(ABS_PRESSURE, value); }
};

// Builds the description of a device whose two axes both run 0..max. A calibration that does not
// parse fails the running test but still returns a shape; the check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value.
touch::Shape Shape(Kind kind, int max, const char* calibration = "none", double pressureAbove = 0) {
    touch::Shape shape;
    shape.kind = kind;
    shape.pressureAbove = pressureAbove;
    shape.x = {0, max};
    shape.y = {0, max};
    EXPECT_TRUE(touch::ParseCalibration(calibration, shape.calibration)) << calibration;
    return shape;
}

// Turns an event into the short text the tables compare, so a failure prints something readable.
// Button number, window and time are left out and therefore not compared. An event type not
// handled here becomes "event N", which matches no expected text and so shows up as a failure.
std::string Describe(const SDL_Event& event) {
    // Large enough for the longest text: four ints of 11 characters, the words and separators come
    // to 59, plus the terminating zero.
    char text[64];
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        std::snprintf(text, sizeof text, "%s %d,%d",
                      event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", event.button.x,
                      event.button.y);
        break;
    case SDL_MOUSEMOTION:
        // The %+d writes a sign even for zero, so expected texts must say "+0" and not "0". The "
        // held" suffix comes from the motion's button state and tells a drag from a hover.
        std::snprintf(text, sizeof text, "motion %d,%d %+d,%+d%s", event.motion.x, event.motion.y,
                      event.motion.xrel, event.motion.yrel, event.motion.state ? " held" : "");
        break;
    default: std::snprintf(text, sizeof text, "event %d", event.type);
    }
    return text;
}

input_event Event(int type, int code, int value) {
    // The braces zero the time fields as well, so no event carries leftover stack contents.
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    // The value stays signed, which matters for a tracking id of -1 and for negative pressures.
    event.value = value;
    return event;
}

// Runs one sequence through a new translator, so no finger or axis value carries over between
// cases. The order is that of a device's life: Start with the state found at opening, Feed for
// each event, then Lost if the device goes away. The output of Feed and Lost is gathered in one
// list, so a case checks the order of the events and that there are no extra ones, but not which
// input event produced which output.
std::vector<std::string> Translate(const touch::Shape& shape, const std::vector<Ev>& events,
                                   bool lost = false, const std::vector<Ev>& start = {}) {
    touch::Translator translator(shape);
    std::vector<input_event> state;
    state.reserve(start.size());
    for (const Ev& ev : start)
        state.push_back(Event(ev.type, ev.code, ev.value));
    // Called even when start is empty, and before the first Feed, because it supplies the values
    // that later reports may leave out. It takes no output list: the state at opening gives no SDL
    // events.
    translator.Start(state);
    std::vector<SDL_Event> out;
    for (const Ev& ev : events)
        translator.Feed(Event(ev.type, ev.code, ev.value), out);
    // Comes after the last event, so a report still without its SYN_REPORT is pending at this
    // point. The cases expect such a report to give nothing, and a finger that was down to be
    // released at the last point already given out.
    if (lost) translator.Lost(out);
    std::vector<std::string> described;
    described.reserve(out.size());
    for (const SDL_Event& event : out)
        described.push_back(Describe(event));
    return described;
}

// One row of the table in Cases(). The rows are filled by position, so a new or moved field here
// means changing every row; the name is only used in the failure message.
struct Case {
    const char* name;
    touch::Shape shape;
    std::vector<Ev> events;
    bool lost;  // the device goes away at the end
    std::vector<std::string> expected;
};

// Returns a new, empty recorder each time, so chains never share events. The chained calls return
// a reference into this temporary, so its events must be copied into a vector by the end of the
// statement; a reference kept to them would dangle.
Recorder Panel() {
    return Recorder{kPanelMax, {}};
}
// The same with the wider range of an absolute pointer. Its max must match the one given to the
// Shape the events are fed to, or the points land on other pixels.
Recorder Tablet() {
    return Recorder{kTabletMax, {}};
}

// A pressure panel's threshold in the recorded sequences.
constexpr int kThreshold = 51;

// The sequences for a device that starts with no known state. An empty expected list is a real
// check: it says that the input must give no event at all.
std::vector<Case> Cases() {
    // In the drag case, y 280 is raw 897 and the report after it sends 898, still the same pixel,
    // so no motion is expected. In the SYN_DROPPED case, x goes to 150 and y to 130 before the
    // drop, then x comes as 120: one motion to 120,130 is expected, +20,+30 from the press, and
    // 150 is never shown.
    const touch::Shape panel = Shape(Kind::kTouchScreen, kPanelMax);
    // A second contact does not take over when the first lifts. In the first multitouch case slot
    // 1 is still down and moving after "up 60,50", yet nothing follows until it has lifted too and
    // id 3 lands at 30,40. When a drop hides the release, the finger goes up at 100,100, the last
    // point given out, not at the 130 that came before the drop.
    const touch::Shape multi = Shape(Kind::kMultiTouch, kPanelMax);
    // Protocol A has no ids, so the finger is matched by distance. From 40,40 the contact at 45,40
    // is taken over the one at 200,300, although it is listed second. There is no limit to that
    // distance: when only 200,290 remains, the finger at 50,40 moves there by +150,+250 instead of
    // lifting and landing.
    const touch::Shape multiA = Shape(Kind::kMultiTouchA, kPanelMax);
    // The comparison is strict and the same in both directions: 51 is not a touch, 52 is one,
    // falling from 900 to 52 keeps the finger down, and 51 lifts it.
    const touch::Shape pressure = Shape(Kind::kPressure, kPanelMax, "none", kThreshold);
    // The only kind here whose position without a press gives motion, as a pointer hovers. A press
    // that jumps in its own report gives no motion first: the pointer goes from 10,10 to "down
    // 100,200" directly, and the next motion is counted from there.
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
        {"protocol A: a contact lands, moves and lifts with an empty report",
         multiA,
         Panel()
             .Contact(50, 60)
             .Syn()
             .Contact(50, 70)
             .Syn()
             .Contact(62, 70)
             .Syn()
             .Syn(SYN_MT_REPORT)
             .Syn()
             .events,
         false,
         {"down 50,60", "motion 50,70 +0,+10 held", "motion 62,70 +12,+0 held", "up 62,70"}},
        {"protocol A: a report of nothing at all lifts it too, the next contact lands again",
         multiA,
         Panel().Contact(10, 20).Syn().Syn().Contact(30, 40).Syn().events,
         false,
         {"down 10,20", "up 10,20", "down 30,40"}},
        {"protocol A: the finger follows its nearest contact, whatever the order listed",
         multiA,
         Panel()
             .Contact(40, 40)
             .Syn()
             .Contact(200, 300)
             .Contact(45, 40)
             .Syn()
             .Contact(50, 40)
             .Contact(205, 300)
             .Syn()
             .Contact(200, 290)
             .Syn()
             .events,
         false,
         {"down 40,40", "motion 45,40 +5,+0 held", "motion 50,40 +5,+0 held",
          "motion 200,290 +150,+250 held"}},
        {"protocol A: of contacts landing together the first listed is the finger",
         multiA,
         Panel().Contact(200, 10).Contact(100, 20).Syn().events,
         false,
         {"down 200,10"}},
        {"protocol A: the last contact needs no SYN_MT_REPORT, BTN_TOUCH beside it is no contact",
         multiA,
         Panel()
             .Key(BTN_TOUCH, 1)
             .MtAt(70, 80)
             .Syn()
             .MtAt(70, 90)
             .Syn()
             .Key(BTN_TOUCH, 0)
             .Syn()
             .events,
         false,
         {"down 70,80", "motion 70,90 +0,+10 held", "up 70,90"}},
        {"protocol A: a contact of touch major or pressure 0 is a lifted one",
         multiA,
         Panel()
             .MtAt(70, 80)
             .Abs(ABS_MT_TOUCH_MAJOR, 4)
             .Syn(SYN_MT_REPORT)
             .Syn()
             .MtAt(70, 80)
             .Abs(ABS_MT_TOUCH_MAJOR, 0)
             .Syn(SYN_MT_REPORT)
             .Syn()
             .MtAt(90, 80)
             .Abs(ABS_MT_PRESSURE, 30)
             .Syn(SYN_MT_REPORT)
             .Syn()
             .MtAt(90, 80)
             .Abs(ABS_MT_PRESSURE, 0)
             .Syn(SYN_MT_REPORT)
             .Syn()
             .events,
         false,
         {"down 70,80", "up 70,80", "down 90,80", "up 90,80"}},
        {"protocol A: an axis a contact leaves out keeps its value from the contact before",
         multiA,
         Panel().Contact(100, 100).Syn().X(120, ABS_MT_POSITION_X).Syn(SYN_MT_REPORT).Syn().events,
         false,
         {"down 100,100", "motion 120,100 +20,+0 held"}},
        {"protocol A: after SYN_DROPPED the contacts listed before it are dropped, the "
         "state's report is read as any other",
         multiA,
         Panel()
             .Contact(100, 100)
             .Syn()
             .Contact(105, 100)
             .MtAt(130, 100)
             .Syn(SYN_DROPPED)
             .X(150, ABS_MT_POSITION_X)
             .Syn()
             .Syn(SYN_DROPPED)
             .Syn()
             .events,
         false,
         {"down 100,100", "motion 150,100 +50,+0 held", "up 150,100"}},
        {"protocol A: the device goes away with the finger down",
         multiA,
         Panel().Contact(30, 30).Syn().Contact(30, 50).events,
         true,
         {"down 30,30", "up 30,30"}},
        {"pressure: touched above the threshold, lifted at it, the press where it lands",
         pressure,
         Panel()
             .At(100, 100)
             .Pressure(kThreshold)
             .Syn()
             .At(110, 120)
             .Pressure(kThreshold + 1)
             .Syn()
             .Y(140)
             .Pressure(900)
             .Syn()
             .Pressure(kThreshold + 1)
             .Syn()
             .Pressure(kThreshold)
             .Syn()
             .events,
         false,
         {"down 110,120", "motion 110,140 +0,+20 held", "up 110,140"}},
        {"pressure: a lift to 0 and a press again; hovering positions give nothing",
         pressure,
         Panel()
             .At(10, 10)
             .Pressure(500)
             .Syn()
             .Pressure(0)
             .Syn()
             .At(60, 60)
             .Syn()
             .At(70, 70)
             .Pressure(300)
             .Syn()
             .events,
         false,
         {"down 10,10", "up 10,10", "down 70,70"}},
        {"pressure: BTN_TOUCH and BTN_LEFT on such a panel change nothing",
         pressure,
         Panel()
             .At(10, 10)
             .Key(BTN_TOUCH, 1)
             .Key(BTN_LEFT, 1)
             .Syn()
             .Pressure(500)
             .Syn()
             .Key(BTN_TOUCH, 0)
             .Syn()
             .events,
         false,
         {"down 10,10"}},
        {"pressure: a negative threshold counts a pressure of 0 as touched",
         Shape(Kind::kPressure, kPanelMax, "none", -0.5),
         Panel().At(10, 10).Pressure(-1).Syn().Pressure(0).Syn().Pressure(-1).Syn().events,
         false,
         {"down 10,10", "up 10,10"}},
        {"pressure: the device goes away pressed",
         pressure,
         Panel().At(10, 10).Pressure(500).Syn().events,
         true,
         {"down 10,10", "up 10,10"}},
    };
}

TEST(TouchTranslator, RecordedSequencesGiveTheirSdlEvents) {
    for (const Case& c : Cases()) {
        // An EXPECT, so one broken sequence does not hide the results of those after it.
        EXPECT_EQ(Translate(c.shape, c.events, c.lost), c.expected) << c.name;
    }
}

// The kernel sends an axis only when it changes: a report without one means
// the value the device had, also from before the program opened it.
TEST(TouchTranslator, TheStateAtOpeningFillsWhatAReportLeavesOut) {
    const touch::Shape panel = Shape(Kind::kTouchScreen, kPanelMax);
    const touch::Shape multi = Shape(Kind::kMultiTouch, kPanelMax);
    const touch::Shape pressure = Shape(Kind::kPressure, kPanelMax, "none", kThreshold);
    // Unlike Case, these rows have a start list and no lost flag. The start list is a state and
    // not a report, so it has no Syn at its end.
    const struct {
        const char* name;
        touch::Shape shape;
        // For protocol B the last Slot in start sets the slot that is current at opening. In the
        // third case that is slot 1, so a report with only an id and y 300 takes x 120 from slot
        // 1, not 10 from slot 0. A finger already down in start gives no events until it has
        // lifted and a new touch begins.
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
        {"pressure: pressed at opening counts only once it has lifted",
         pressure,
         Panel().At(100, 50).Pressure(400).events,
         Panel().Pressure(300).Y(60).Syn().Pressure(kThreshold).Syn().Pressure(200).Syn().events,
         {"down 100,60"}},
        {"pressure: not pressed at opening, the first press counts",
         pressure,
         Panel().At(100, 50).Pressure(kThreshold).events,
         Panel().Pressure(kThreshold + 1).Syn().events,
         {"down 100,50"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translate(c.shape, c.events, false, c.start), c.expected) << c.name;
    }
}

// Presses at the panel's corners of raw (0, max) and (max, 0): where each
// calibration puts them on the screen.
TEST(TouchTranslator, EachCalibrationMovesThePress) {
    // As shares of the range, the two presses are (0, 1) and (1, 0). Words apply from left to
    // right: swap-xy then invert-x takes (0, 1) to (1, 0) to (0, 0), while invert-x then swap-xy
    // takes it to (1, 1) and leaves it there. Six numbers a b c d e f give x = a*x + b*y + c and y
    // = d*x + e*y + f. With "1,0,0.25,0,-1,1" the first press gets x 0.25, pixel 60, and the
    // second x 1.25, which is held at the edge, 239.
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
    // Both axes and the button come in the same report, so each press lands at its corner without
    // a motion between them. The corners differ in both x and y, so a swap and an inversion cannot
    // give the same pair of points.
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
        // Made into strings so that "down " + first joins texts; with two char pointers it would
        // not compile.
        const std::string first = c.first, second = c.second;
        EXPECT_EQ(Translate(Shape(Kind::kTouchScreen, kPanelMax, c.calibration), presses),
                  (std::vector<std::string>{"down " + first, "up " + first, "down " + second}))
            << c.calibration;
    }
}

// Covers what the parser accepts and the text it keeps for display: spaces around words are
// dropped, words are joined with commas, and six numbers are joined with spaces whichever
// separator was used.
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
        // A marker to show that a refused text leaves the calibration as it was instead of half
        // changed.
        calibration.text = "before";
        EXPECT_EQ(touch::ParseCalibration(c.text, calibration), c.valid) << c.text;
        // The shown text is null in refused rows, and comparing a std::string with a null char
        // pointer is undefined, so it must only be read when the row is valid.
        EXPECT_EQ(calibration.text, c.valid ? c.shown : "before") << c.text;
    }
}

TEST(TouchTranslator, AnAxisWithAnOffsetRangeMapsOntoTheScreen) {
    // The range of 0 is only a placeholder; both axes are replaced below before the shape is used.
    touch::Shape shape = Shape(Kind::kTouchScreen, 0);
    shape.x = {100, 3900};
    shape.y = {-50, 4050};
    // Raw 2000 is halfway on both axes: (2000 - 100) / 3800 and (2000 + 50) / 4100 are both 0.5,
    // giving 120,160. In the last row x 0 is below its range and y 5000 above it, and they are
    // held at the edges 0 and 319.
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
    // Raw 900 is above the range, which would otherwise mean the right edge, 239. With no width to
    // scale by, the start of the range wins.
    EXPECT_EQ(touch::ScreenPoint(shape, 900, 2000).x, 0);
}

// The threshold a pressure setting gives for a device's ABS_PRESSURE range,
// and what does not read as one.
TEST(TouchPressure, ThresholdsAreRawValuesOrShareOfTheRange) {
    // A share counts from the range's minimum, not from zero: 10% of -1000..1000 is -1000 + 200 =
    // -800. A plain number is taken as the raw value itself and may be negative. The widest row
    // needs max - min worked out in doubles, since that difference overflows an int.
    const struct {
        const char* text;
        touch::Range range;
        double threshold;
    } valid[] = {
        {"5%", {0, 255}, 12.75},
        {"0%", {0, 255}, 0},
        {"100%", {0, 255}, 255},
        {"50%", {100, 300}, 200},
        {"10%", {-1000, 1000}, -800},
        {" 25% ", {0, 4095}, 1023.75},
        {"2.5%", {0, 1000}, 25},
        {"30", {0, 255}, 30},
        {"-1", {0, 255}, -1},
        {"0.5", {0, 1}, 0.5},
        {"50%", {10, 10}, 10},                  // an empty range: above its one value
        {"50%", {20, 10}, 20},                  // a reversed one: the same
        {"100%", {INT_MIN, INT_MAX}, INT_MAX},  // as wide as int, in doubles
    };
    for (const auto& c : valid) {
        touch::Pressure pressure;
        // An ASSERT, since the threshold of a setting that did not parse would say nothing. It
        // ends the whole test, including the rows after it.
        ASSERT_TRUE(touch::ParsePressure(c.text, pressure)) << c.text;
        EXPECT_DOUBLE_EQ(touch::PressureThreshold(pressure, c.range), c.threshold) << c.text;
    }
    // A share must lie within 0 to 100, so "-1%" is refused although "-1" is a good raw value. The
    // percent sign must follow its number directly, the comma is not a decimal point, and numbers
    // that are not finite, such as "1e999" which overflows a double, are refused.
    for (const char* text :
         {"", "%", "101%", "-1%", "5 %", "5%%", "five", "5,5", "1e999", "nan", "5% 6%"}) {
        touch::Pressure pressure;
        pressure.text = "before";
        EXPECT_FALSE(touch::ParsePressure(text, pressure)) << text;
        EXPECT_EQ(pressure.text, "before") << text;
    }
    // Fixes the default that applies when no setting is given: a threshold of 50 on a range of
    // 0..1000.
    EXPECT_DOUBLE_EQ(touch::PressureThreshold(touch::Pressure(), {0, 1000}), 50);
}

// Per-device settings: which calibration each device gets, by its name.
TEST(TouchPerDevice, CalibrationsAreGivenForEveryDeviceAndByName) {
    const std::string kRotated = "ADS7846 Touchscreen";
    // This name holds both characters that have a meaning in a setting, '=' and ';'. In the
    // setting only the ';' needs a backslash.
    const std::string kOdd = "Vendor=0x1 Touch; Pad";
    // Entries are split at ';' and one without a name is for all other devices. Names must match
    // whole and in the same case: "ADS7846" and "ads7846 touchscreen" both fall back to the
    // general entry. Blank entries, as in ";;" or after a last ';', are skipped. The C++ literals
    // double each backslash, so "Back\\\\slash" is a setting with two, which name a device with
    // one.
    const struct {
        const char* text;
        const char* general;  // the calibration shown for other devices
        std::vector<std::pair<std::string, const char*>> named;  // device, calibration shown
    } cases[] = {
        {"none", "none", {{kRotated, "none"}}},
        {"swap-xy,invert-x", "swap-xy,invert-x", {{kRotated, "swap-xy,invert-x"}}},
        {"0 -1 1 1 0 0", "0 -1 1 1 0 0", {}},
        {"ADS7846 Touchscreen=invert-y", "none", {{kRotated, "invert-y"}, {"ADS7846", "none"}}},
        {"swap-xy; ADS7846 Touchscreen = invert-y ; ",
         "swap-xy",
         {{kRotated, "invert-y"}, {"ads7846 touchscreen", "swap-xy"}}},
        {"ADS7846 Touchscreen=1 0 0 0 1 0;invert-x", "invert-x", {{kRotated, "1 0 0 0 1 0"}}},
        // A name holds '=' and spaces: the value is after the last '='.
        {"Touch = Pad = Two=invert-x", "none", {{"Touch = Pad = Two", "invert-x"}}},
        // A ';' in a name is escaped, and so is a backslash.
        {"Vendor=0x1 Touch\\; Pad=swap-xy;invert-y",
         "invert-y",
         {{kOdd, "swap-xy"}, {"Vendor=0x1 Touch", "invert-y"}}},
        {"Back\\\\slash=invert-x", "none", {{"Back\\slash", "invert-x"}}},
        {"swap-xy; ADS7846 Touchscreen = invert-y; Vendor=0x1 Pad=0 -1 1 1 0 0",
         "swap-xy",
         {{kRotated, "invert-y"}, {"Vendor=0x1 Pad", "0 -1 1 1 0 0"}}},
        {";;", "none", {{kRotated, "none"}}},
        {"", "none", {}},
    };
    for (const auto& c : cases) {
        // New for each row, so a name from an earlier row cannot answer for this one.
        touch::PerDevice<touch::Calibration> setting;
        ASSERT_TRUE(touch::ParseCalibrations(c.text, setting)) << c.text;
        // No row names this device, so it gets the general calibration, or "none" if the row gives
        // only named ones.
        EXPECT_EQ(setting.For("another panel").text, c.general) << c.text;
        for (const auto& [device, shown] : c.named)
            EXPECT_EQ(setting.For(device).text, shown) << c.text << " for " << device;
    }
}

TEST(TouchPerDevice, ASettingWithAnyEntryNotUnderstoodIsRefusedWhole) {
    // Besides unknown words, these are an empty or blank name, a name without a value, two general
    // entries, and the same device twice, also when the names differ only in spaces around them.
    // In "invert-x=ADS7846" the part after '=' is read as the calibration, so swapping the two is
    // refused.
    for (const char* text : {"rotate", "swap-xy;rotate", "ADS7846=rotate", "=invert-x",
                             " = invert-x", "ADS7846=", "invert-x;swap-xy", "A=invert-x;A=invert-y",
                             "A=invert-x; A =invert-x", "invert-x=ADS7846"}) {
        touch::PerDevice<touch::Calibration> setting;
        setting.general.text = "before";
        EXPECT_FALSE(touch::ParseCalibrations(text, setting)) << text;
        EXPECT_EQ(setting.general.text, "before") << text;
        // In "swap-xy;rotate" the first entry is good by itself, and in "A=invert-x;A=invert-y" so
        // is the first named one. Neither may be stored, so the result can only be written once
        // the whole text has been read.
        EXPECT_TRUE(setting.named.empty()) << text;
    }
}

// The same entry syntax with pressure values. One setting object is reused on purpose: the refused
// texts are parsed into it after a good one, to check that the good values survive.
TEST(TouchPerDevice, PressuresAreGivenTheSameWay) {
    touch::PerDevice<touch::Pressure> setting;
    ASSERT_TRUE(touch::ParsePressures("TSC2007 Touchscreen=40; 12%", setting));
    EXPECT_EQ(setting.For("TSC2007 Touchscreen").text, "40");
    // "40" has no percent sign, so it is a raw value and not a share of the device's range.
    EXPECT_FALSE(setting.For("TSC2007 Touchscreen").share);
    EXPECT_EQ(setting.For("ADS7846 Touchscreen").text, "12%");
    EXPECT_FALSE(touch::ParsePressures("TSC2007 Touchscreen=invert-x", setting));
    // Two entries without a name are refused even though each is a good pressure, as it would be
    // unclear which one other devices get.
    EXPECT_FALSE(touch::ParsePressures("12%;13%", setting));
    EXPECT_EQ(setting.For("other").text, "12%");  // unchanged by the refused ones
    touch::PerDevice<touch::Pressure> defaults;
    ASSERT_TRUE(touch::ParsePressures("", defaults));
    // An empty setting is accepted and means the default, for whatever device is asked about.
    EXPECT_EQ(defaults.For("any").text, touch::Pressure().text);
}

}  // namespace
