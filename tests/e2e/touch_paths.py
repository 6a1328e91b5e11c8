"""Touches on the unlock arrow, as a finger and as a pocket make them: the
deliberate paths that must unlock and the pocket touches that must not. The
whole-program tests (test_e2e_pocket.py) and the pocket benchmark
(bench/pocket) play the same table.

A path is a press on the arrow of the shown slider, then motions, each
(ms after the press, dx, dy), then the release.

The deliberate paths are also written to finger_paths.txt beside this file
(`touch_paths.py --write`), for the tests of the program's touch rules and of
the platform's touch reader, which play the same table:
    path LABEL
    motion MS DX DY
one `motion` line for each motion of the path, in order."""

import os
import random
import sys

from vorla_e2e import SLIDER_MIN_VISIBLE, Script

# Far enough to carry the arrow beyond its end from its rest.
DRAG_PX = 200
# Across the whole track of the default theme (its arrow travels 160 px) and
# a little beyond, as a swipe ends.
SWIPE_PX = 170
TABLE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "finger_paths.txt")
# The mark a run of play_on_arrow leaves in the device trace when the path
# did not unlock.
STILL_LOCKED = "still locked"


def steps(total, size=10):
    """total split into moves of at most size pixels."""
    moves = []
    while total != 0:
        step = max(-size, min(size, total))
        moves.append(step)
        total -= step
    return moves


def show_slider(script, geometry, ms):
    """Drags the hidden slider up by its strip; the release shows it fully.
    Returns the time of the release."""
    strip_y = geometry.slider_hidden_y + SLIDER_MIN_VISIBLE // 2
    moves = [(0, dy) for dy in steps(-geometry.slider_h)]
    return script.drag(ms, geometry.slider_x + geometry.slider_w // 2, strip_y, moves)


def moves_between(points):
    """The motions that go through each (ms, x, y) of points, from the first."""
    return [(ms, x - px, y - py) for (_, px, py), (ms, x, y) in zip(points, points[1:])]


def drag(distance, duration_ms, reports_per_s, jitter_px=0, seed=1):
    """A drag of `distance` pixels to the right in duration_ms, one report
    every 1000 / reports_per_s ms at the finger's place rounded to a pixel,
    each report off the straight line by up to jitter_px in x and in y."""
    shake = random.Random(seed)
    count = max(1, round(duration_ms * reports_per_s / 1000))
    points = [(0, 0, 0)]
    for i in range(1, count + 1):
        off_x, off_y = (shake.randint(-jitter_px, jitter_px) for _ in range(2))
        points.append((round(i * duration_ms / count), round(i * distance / count) + off_x, off_y))
    return moves_between(points)


def even_pace(share):
    return share


def bell_pace(share):
    """A hand's natural stroke: it speeds up from rest and slows down to
    rest, fastest halfway (the smoothest path between two places at rest)."""
    return share ** 3 * (10 - 15 * share + 6 * share * share)


def swipe(distance, duration_ms, reports_per_s, start_ms=0, drift_px=0, jitter_px=0, seed=1,
          pace=even_pace):
    """A finger that rests start_ms after the press, then moves `distance`
    pixels to the right in duration_ms at the pace given (even by default),
    drifting drift_px up (negative) or down over the stroke; the panel
    reports its place every 1000 / reports_per_s ms from the press, off by up
    to jitter_px in x and y, and only when it changed."""
    shake = random.Random(seed)
    period = 1000.0 / reports_per_s
    points, k = [(0, 0, 0)], 1
    while True:
        t = k * period
        share = pace(min(1.0, max(0.0, (t - start_ms) / duration_ms)))
        off_x, off_y = (shake.randint(-jitter_px, jitter_px) for _ in range(2))
        point = (round(t), round(share * distance) + off_x, round(share * drift_px) + off_y)
        if point[1:] != points[-1][1:]:
            points.append(point)
        if share >= 1.0:
            break
        k += 1
    return moves_between(points)


def pieces(*parts):
    """Paths played one after the other: each part (ms, dx, dy) list starts
    where the one before ended, in place and time."""
    moves, offset = [], 0
    for part in parts:
        moves += [(offset + ms, dx, dy) for ms, dx, dy in part]
        offset = moves[-1][0] if moves else offset
    return moves


def rest(ms):
    """A pause of ms: a part without motion that pieces() puts between two."""
    return [(ms, 0, 0)]


def reports(dx, every_ms, count, first_ms=None):
    """count motions of dx pixels each, every_ms apart, the first first_ms
    (by default every_ms) after the press."""
    first_ms = every_ms if first_ms is None else first_ms
    return [(first_ms + i * every_ms, dx, 0) for i in range(count)]


class Path:
    def __init__(self, label, motions, unlocks):
        self.label = label
        self.motions = motions
        self.unlocks = unlocks

    def name(self):
        """The label as a file name."""
        return "".join(c if c.isalnum() else "-" for c in self.label)

    def play(self, script, geometry, ms):
        """Presses the arrow at ms, plays the motions and releases; returns
        the time of the release."""
        x, y = geometry.arrow_centre()
        script.touch_down(ms, x, y)
        last = 0
        for at, dx, dy in self.motions:
            x, y = x + dx, y + dy
            script.motion(ms + at, x, y, dx, dy)
            last = at
        script.touch_up(ms + last + 20, x, y)
        return ms + last + 20


# A finger: each of these unlocks.
DELIBERATE = [
    Path("slow drag, 2 s, 60 reports/s", drag(DRAG_PX, 2000, 60), True),
    Path("drag of 250 ms, 100 reports/s", drag(DRAG_PX, 250, 100), True),
    Path("flick of 80 ms, 25 px every 10 ms", reports(25, 10, 8), True),
    Path("jittery drag (+-3 px), 1 s, 60 reports/s", drag(DRAG_PX, 1000, 60, jitter_px=3), True),
    Path("jittery drag (+-3 px), 1 s, 200 reports/s", drag(DRAG_PX, 1000, 200, jitter_px=3),
         True),
    # A slow device hands over its reports late, all at once: a motion of up
    # to 40 px is never a jump, however little time lies between them.
    Path("burst: the press and 5 motions of 40 px at the same moment", reports(40, 0, 5), True),
    # A fast finger (2.5 px/ms) on a panel of 50 reports a second.
    Path("motions of 50 px, 20 ms apart", reports(50, 20, 4, first_ms=100), True),
    # Quick swipes whose reports come while the press pulse holds the
    # program up.
    Path("quick swipe, 40 px every 20 ms", reports(40, 20, 5), True),
    Path("quick swipe, 45 px every 20 ms (50 reports/s)", reports(45, 20, 5), True),
    Path("quick swipe, 42 px every 17 ms (60 reports/s)", reports(42, 17, 5), True),
] + [
    Path("swipe of the track in %d ms, %d reports/s, %d ms after the press"
         % (duration, rate, start), swipe(SWIPE_PX, duration, rate, start_ms=start), True)
    for duration in (60, 80, 120) for rate in (50, 60, 100, 200) for start in (0, 30)
] + [
    Path("swipe drifting %+d px, 300 ms, 60 reports/s" % drift,
         swipe(SWIPE_PX, 300, 60, drift_px=drift), True) for drift in (-15, 15)
] + [
    Path("swipe drifting %+d px, 80 ms, 100 reports/s" % drift,
         swipe(SWIPE_PX, 80, 100, drift_px=drift), True) for drift in (-15, 15)
] + [
    Path("drag with a pause of %d ms halfway, 60 reports/s" % pause,
         pieces(swipe(90, 200, 60), rest(pause), swipe(90, 200, 60)), True)
    for pause in (300, 600)
] + [
    Path("drag with a correction of 10 px back", pieces(swipe(120, 200, 60), swipe(-10, 60, 60),
                                                       swipe(70, 150, 60)), True),
] + [
    Path("swipe of the track at a hand's pace (slow, fast, slow) in %d ms, %d reports/s"
         % (duration, rate), swipe(SWIPE_PX, duration, rate, pace=bell_pace), True)
    for duration in (80, 120, 200) for rate in (50, 100, 200)
] + [
    Path("jittery swipe (+-3 px) in %d ms, 200 reports/s" % duration,
         swipe(SWIPE_PX, duration, 200, jitter_px=3, seed=duration), True)
    for duration in (60, 120, 300)
]

# A pocket: none of these unlocks.
POCKET = [
    # Cloth that opened the slider carries the contact up and to the right.
    Path("fabric: 8 steps up and right, 9-19 ms apart",
         list(zip((12, 31, 43, 58, 72, 88, 99, 117),
                  (22, 32, 25, 28, 25, 21, 30, 24), (-9, -12, -10, -15, -4, -6, -19, -17))),
         False),
    Path("a drag that strays 40 px down", swipe(SWIPE_PX, 200, 60, drift_px=40), False),
    # Cloth sliding to the right in steps of uneven length, or zigzagging.
    Path("sliding: steps of 10-40 px along the row, 12 ms apart",
         [(12 * (i + 1), dx, 0) for i, dx in enumerate((20, 12, 34, 15, 38, 14, 36, 22))], False),
    Path("sliding: steps of 40 px rising and falling 8 px in turn",
         [(12 * (i + 1), 40, 8 if i % 2 else -8) for i in range(5)], False),
    Path("a drag that goes 60 px back and on", pieces(swipe(120, 200, 60), swipe(-60, 100, 60),
                                                      swipe(120, 200, 60)), False),
    Path("teleport: a short drag, then one motion of 180 px",
         reports(5, 20, 4) + [(100, 180, 0)], False),
    Path("press and jump: one motion of 200 px 10 ms after the press", reports(200, 10, 1),
         False),
    Path("burst: the press and 5 motions of 41 px at the same moment", reports(41, 0, 5), False),
    # However long the contact rested, no finger covers this in one report.
    Path("a rest of 500 ms, then motions of 100 px, 500 ms apart", reports(100, 500, 2),
         False),
    # A walk a finger could make, but after a jump of the same contact.
    Path("a short drag, a jump back, then 10 motions of 20 px, 20 ms apart",
         reports(20, 20, 3) + [(70, -100, 0)] + reports(20, 20, 10, first_ms=90), False),
]


def table_text(paths):
    """The lines of finger_paths.txt for the paths."""
    lines = ["# The deliberate paths of tests/e2e/touch_paths.py (touch_paths.py --write):",
             "# a press, then each motion MS (after the press) DX DY, then the release."]
    for path in paths:
        lines.append("path " + path.label)
        lines += ["motion %d %d %d" % motion for motion in path.motions]
    return "\n".join(lines) + "\n"


def play_on_arrow(path, geometry):
    """A script that shows the slider, plays the path on its arrow, marks
    STILL_LOCKED 300 ms after the release (an unlock ends the program
    before) and quits."""
    script = Script()
    ms = show_slider(script, geometry, 500)
    ms = path.play(script, geometry, ms + 200)
    return script.mark(ms + 300, STILL_LOCKED).quit(ms + 400)


if __name__ == "__main__" and sys.argv[1:] == ["--write"]:
    with open(TABLE_FILE, "w") as table:
        table.write(table_text(DELIBERATE))
