// The stroke rule: which whole touches are a finger's unlock or tap, and the
// deliberate paths of tests/e2e/finger_paths.txt, each of which must pass
// the jump rule and the stroke rule wherever its reports are judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "finger_paths.h"
#include "jump_rule.h"
#include "stroke_rule.h"

namespace {

using finger_paths::FingerPath;
using finger_paths::Motion;
using finger_paths::ReadFingerPaths;

// How far the default theme's arrow travels: a stroke beyond it unlocks.
constexpr int kTrackPx = 160;

// Plays a path pressed at pressMs through both rules, each motion judged at
// the time reportedAt gives it; the label of what refused it, or "" when it
// unlocks.
template <class ReportedAt>
std::string Refusal(const FingerPath& path, Uint32 pressMs, bool timed, ReportedAt reportedAt) {
    TouchPace pace;
    TouchStroke stroke;
    stroke.released(pressMs - 1000);
    pace.pressed(pressMs);
    if (!timed) pace.heldUp(pressMs + 50);  // the press pulse
    stroke.pressed(pressMs);
    long long arrow = 0;
    for (const Motion& m : path.motions) {
        stroke.moved(m.dx, m.dy);
        if (pace.judge(m.dx, m.dy, reportedAt(pressMs, m.ms), timed) != TouchMotion::Follows) {
            return "a jump at " + std::to_string(m.ms) + " ms";
        }
        if (arrow + m.dx > kTrackPx) {
            return stroke.isFingerUnlock(true) ? "" : "the stroke rule";
        }
        arrow = std::max(0LL, arrow + m.dx);
    }
    return "never reaches the end";
}

TEST(StrokeRuleTest, EveryDeliberatePathUnlocksOnItsReportTimes) {
    const std::vector<FingerPath> paths = ReadFingerPaths();
    ASSERT_GE(paths.size(), 40u);
    for (const FingerPath& path : paths) {
        EXPECT_EQ("", Refusal(path, 10000, true, [](Uint32 press, int ms) { return press + ms; }))
            << path.label;
    }
}

TEST(StrokeRuleTest, EveryDeliberatePathUnlocksWhenThePressPulseHoldsItsFirstReports) {
    // Where the platform gives no report time, the reports made during the
    // 50 ms pulse are taken together when it ends; the later ones in the
    // main loop's passes, 18 ms apart, or as they come.
    for (const int pass : {1, 18}) {
        for (const FingerPath& path : ReadFingerPaths()) {
            EXPECT_EQ("", Refusal(path, 10000, false,
                                  [pass](Uint32 press, int ms) {
                                      const int late = std::max(0, ms - 50);
                                      return press + 50 +
                                             static_cast<Uint32>((late + pass - 1) / pass * pass);
                                  }))
                << path.label << ", passes " << pass << " ms apart";
        }
    }
}

// A stroke: when it was pressed after the release before, and its motions.
struct StrokeCase {
    const char* what;
    int msSinceRelease;
    bool arrowAtRest;
    std::vector<Motion> motions;
    UnlockFault fault;
};

std::vector<Motion> Straight(int count, int dx, int dy) {
    return std::vector<Motion>(static_cast<size_t>(count), Motion{10, dx, dy});
}

// Motions along the row of the given lengths, 10 ms apart.
std::vector<Motion> Pace(std::initializer_list<int> lengths) {
    std::vector<Motion> motions;
    for (int dx : lengths)
        motions.push_back({10, dx, 0});
    return motions;
}

// count motions of stepPx right, rising and falling by rise px in turn.
std::vector<Motion> Zigzag(int stepPx, int rise, int count) {
    std::vector<Motion> motions;
    motions.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        motions.push_back({10, stepPx, i % 2 ? rise : -rise});
    return motions;
}

// A stroke pressed msSinceRelease after the release before, then moved by
// each motion.
TouchStroke StrokeOf(int msSinceRelease, const std::vector<Motion>& motions) {
    TouchStroke stroke;
    stroke.released(1000);
    stroke.pressed(1000 + static_cast<Uint32>(msSinceRelease));
    for (const Motion& m : motions)
        stroke.moved(m.dx, m.dy);
    return stroke;
}

TEST(StrokeRuleTest, AnUnlockIsOneStraightStrokeAlongTheRowFromTheArrowsRest) {
    std::vector<Motion> correction = Straight(6, 20, 0);
    correction.push_back({10, -24, 0});
    std::vector<Motion> retreat = Straight(6, 20, 0);
    retreat.push_back({10, -25, 0});
    const StrokeCase cases[] = {
        {"straight along the row", 1000, true, Straight(9, 20, 0), UnlockFault::None},
        {"drifting 24 px down", 1000, true, Straight(8, 20, 3), UnlockFault::None},
        {"drifting 25 px up", 1000, true, Straight(5, 20, -5), UnlockFault::Stray},
        {"a correction of 24 px back", 1000, true, correction, UnlockFault::None},
        {"a correction of 25 px back", 1000, true, retreat, UnlockFault::Retreat},
        {"pressed 35 ms after a release", 35, true, Straight(9, 20, 0), UnlockFault::None},
        {"pressed 34 ms after a release: chatter", 34, true, Straight(9, 20, 0),
         UnlockFault::Chatter},
        {"the arrow caught on its way back", 1000, false, Straight(9, 20, 0),
         UnlockFault::NotFromRest},
        // The pace: after the first motion, each differs from the one
        // before by at most 16 px or half the longer; the motion that
        // reaches the end is free.
        {"a hand speeding up and slowing down", 1000, true, Pace({5, 20, 35, 45, 45, 30, 15, 10}),
         UnlockFault::None},
        {"from rest straight to 40 px", 1000, true, Pace({2, 40, 40, 40, 40, 40}),
         UnlockFault::None},
        {"from 10 px to 30 px", 1000, true, Pace({20, 10, 30, 20, 20, 20, 20, 20, 20}),
         UnlockFault::Pace},
        {"from 40 px to 20 px", 1000, true, Pace({40, 40, 20, 20, 20, 20, 20}), UnlockFault::None},
        {"from 40 px to 19 px", 1000, true, Pace({40, 40, 19, 20, 20, 20, 20}), UnlockFault::Pace},
        {"the reaching motion twice the one before", 1000, true,
         Pace({20, 20, 20, 20, 20, 20, 20, 45}), UnlockFault::None},
        {"motions that move nothing between", 1000, true,
         Pace({20, 0, 20, 0, 20, 20, 20, 20, 20, 20}), UnlockFault::None},
        // The heading: each piece of 40 px rises or falls at most 1 in 6;
        // motions shorter than a piece are summed.
        {"zigzag 6 px up and down every 40 px", 1000, true, Zigzag(40, 6, 5), UnlockFault::None},
        {"zigzag 7 px up and down every 40 px", 1000, true, Zigzag(40, 7, 5), UnlockFault::Heading},
        {"zigzag 7 px up and down every 20 px", 1000, true, Zigzag(20, 7, 9), UnlockFault::None},
    };
    for (const StrokeCase& c : cases) {
        const TouchStroke stroke = StrokeOf(c.msSinceRelease, c.motions);
        EXPECT_EQ(c.fault, stroke.unlockFault(c.arrowAtRest)) << c.what;
        EXPECT_EQ(c.fault == UnlockFault::None, stroke.isFingerUnlock(c.arrowAtRest)) << c.what;
    }
}

struct TapCase {
    const char* what;
    int msSinceRelease, heldMs;
    std::vector<Motion> motions;
    bool tap;
};

TEST(StrokeRuleTest, ATapIsHeldAMomentWhereItWasPressed) {
    const TapCase cases[] = {
        {"held 40 ms", 500, 40, {}, true},
        {"held 35 ms", 500, 35, {}, true},
        {"held 34 ms", 500, 34, {}, false},
        {"held 1500 ms", 500, 1500, {}, true},
        {"held 1501 ms", 500, 1501, {}, false},
        {"wandering 8 px and back", 500, 100, {{10, 5, 6}, {10, -5, -6}}, true},
        {"wandering 9 px and back", 500, 100, {{10, 9, 0}, {10, -9, 0}}, false},
        {"jittering 3 px each way", 500, 100, {{5, 3, -3}, {5, -6, 6}, {5, 3, -3}}, true},
        {"pressed 20 ms after a release", 20, 100, {}, false},
    };
    for (const TapCase& c : cases) {
        TouchStroke stroke;
        stroke.released(2000);
        const Uint32 press = 2000 + static_cast<Uint32>(c.msSinceRelease);
        stroke.pressed(press);
        for (const Motion& m : c.motions)
            stroke.moved(m.dx, m.dy);
        EXPECT_EQ(c.tap, stroke.isFingerTap(press + static_cast<Uint32>(c.heldMs))) << c.what;
    }
}

struct PullCase {
    const char* what;
    int msSinceRelease;
    std::vector<Motion> motions;
    int openDy;
    int settles;  // the direction the panel settles in after the last motion
};

TEST(StrokeRuleTest, APanelSettlesOpenOnlyAfterAFingersPullAlongItsColumn) {
    // Pulls of the slider up (openDy -1) and of the top panel down (1).
    const PullCase cases[] = {
        {"the slider pulled straight up", 1000, Straight(4, 0, -20), -1, -1},
        {"the slider pulled up drifting 15 px sideways", 1000, Straight(5, 3, -15), -1, -1},
        {"the slider pulled up 81 px, 40 px sideways",
         1000,
         {{10, 20, -41}, {10, 20, -40}},
         -1,
         -1},
        {"the slider pulled up 80 px, 40 px sideways", 1000, Straight(2, 20, -40), -1, 1},
        {"the slider drawn up as far as sideways", 1000, Straight(4, 20, -20), -1, 1},
        {"a sideways stroke ending up", 1000, {{10, 30, 2}, {10, 30, 0}, {10, 30, -4}}, -1, 1},
        {"a stroke down ending up", 1000, {{10, 0, 20}, {10, 0, 20}, {10, 0, -5}}, -1, 1},
        {"the slider pulled up by a chattering contact", 20, Straight(4, 0, -20), -1, 1},
        {"the slider pulled up at a pace no finger keeps",
         1000,
         {{10, 0, -2}, {10, 0, -40}, {10, 0, -2}, {10, 0, -40}},
         -1,
         1},
        {"the slider pushed down", 1000, Straight(3, 0, 20), -1, 1},
        {"the slider pushed down sideways", 1000, Straight(3, 30, 5), -1, 1},
        {"a tap, no motion", 1000, {}, -1, 0},
        {"the top panel pulled straight down", 1000, Straight(4, 0, 20), 1, 1},
        {"the top panel pulled down 81 px, 40 px sideways",
         1000,
         {{10, -20, 41}, {10, -20, 40}},
         1,
         1},
        {"the top panel pulled down 80 px, 40 px sideways", 1000, Straight(2, -20, 40), 1, -1},
        {"the top panel drawn down as far as sideways", 1000, Straight(4, -20, 20), 1, -1},
        {"the top panel pushed up", 1000, Straight(3, 0, -20), 1, -1},
    };
    for (const PullCase& c : cases) {
        const TouchStroke stroke = StrokeOf(c.msSinceRelease, c.motions);
        const int lastDy = c.motions.empty() ? 0 : c.motions.back().dy;
        const int settles = stroke.panelSettling(lastDy, c.openDy);
        EXPECT_EQ(c.settles, settles == 0 ? 0 : (settles > 0 ? 1 : -1)) << c.what;
    }
}

TEST(StrokeRuleTest, TheFirstPressIsNoChatter) {
    TouchStroke stroke;
    stroke.pressed(10);
    EXPECT_FALSE(stroke.chattering());
    EXPECT_TRUE(stroke.isFingerTap(100));
}

}  // namespace
