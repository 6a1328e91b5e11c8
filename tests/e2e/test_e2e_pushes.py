"""What reaches the display while the lock-screen widgets move, in the real
program on the controlled clock, from the shim's record of the rectangles
pushed to the screen. Every move of a widget (a drag, each one-pixel step of
a panel's glide, a push by a neighbour) must push a rectangle that covers
both its old and its new place before the frame ends, so that nothing stale
stays on the physical screen; a glide shows every step. The unlock arrow
pushes nothing itself: each of its steps shows with a frame flip of its
own."""

import unittest

from vorla_e2e import (DEFAULTS, INFO_MIN_VISIBLE, LIGHT_TIME, SCREEN_H, SCREEN_W, SLIDER_MIN_VISIBLE,
                       Geometry, Page, Script, needs_theme, open_settings, run_program)

# Time between the motions of a drag: longer than a frame, so that every
# motion is handled in a pass of the main loop of its own.
STEP_MS = 40
START_MS = 500


def on_screen(x, y, w, h):
    """The rectangle cut to the screen."""
    left, top = max(x, 0), max(y, 0)
    right, bottom = min(x + w, SCREEN_W), min(y + h, SCREEN_H)
    return (left, top, max(right - left, 0), max(bottom - top, 0))


def swept(before, after, size):
    """The union of a widget's old and new place, cut to the screen."""
    (x0, y0), (x1, y1), (w, h) = before, after, size
    return on_screen(min(x0, x1), min(y0, y1), abs(x1 - x0) + w, abs(y1 - y0) + h)


def moved(place, moves, x_range, y_range):
    """The places a widget takes for each relative move, kept within its
    limits (no neighbour in the way)."""
    places = []
    x, y = place
    for dx, dy in moves:
        x = min(max(x + dx, x_range[0]), x_range[1])
        y = min(max(y + dy, y_range[0]), y_range[1])
        places.append((x, y))
    return places


def glide(place, end_y):
    """The one-pixel steps of a panel's glide to row end_y."""
    x, y = place
    step = 1 if end_y > y else -1
    return [(x, row) for row in range(y + step, end_y + step, step)]


def unpushed_steps(pushes, steps, size, kinds=("update",)):
    """The steps (ms, before, after) of one widget, in order, whose swept
    rectangle reached the display in no push of the given kinds: each step
    needs its own push, at or after the step's time, after the push that
    served the step before, and no later than the next frame flip."""
    missing = []
    next_index = 0
    for ms, before, after in steps:
        box = swept(before, after, size)
        index = next_index
        while index < len(pushes) and pushes[index].ms < ms:
            index += 1
        found = None
        for candidate in range(index, len(pushes)):
            push = pushes[candidate]
            if push.kind in kinds and push.covers(*box):
                found = candidate
                break
            if push.kind == "flip":
                break
        if found is None:
            missing.append((ms, before, after, box))
        else:
            next_index = found + 1
    return missing


def drag_steps(ms, start, places):
    """(ms, before, after) of a drag whose motions come every STEP_MS from ms."""
    steps, before = [], start
    for number, after in enumerate(places, 1):
        steps.append((ms + number * STEP_MS, before, after))
        before = after
    return steps


def glide_steps(ms, start, places):
    """(ms, before, after) of a glide that runs in one go at ms."""
    return [(ms, before, after) for before, after in zip([start] + places, places)]


@needs_theme
class WidgetPushes(unittest.TestCase):
    def setUp(self):
        self.geometry = Geometry()
        g = self.geometry
        self.info_size = (g.info_w, g.info_h)
        self.clock_size = (g.clock_w, g.clock_h)
        self.slider_size = (g.slider_w, g.slider_h)
        self.info_hidden_y = INFO_MIN_VISIBLE - g.info_h
        self.info_x = (SCREEN_W - g.info_w) // 2

    def run_script(self, name, script, config=None):
        run = run_program(name, script.quit(script_end(script)), config=config)
        self.assertEqual(run.returncode, 1, run.describe())
        self.assertTrue(run.pushes, "the shim recorded no push")
        return run

    def assert_pushed(self, run, what, steps, size, kinds=("update",)):
        self.assertTrue(steps, "no step of %s to check" % what)
        missing = unpushed_steps(run.pushes, steps, size, kinds)
        self.assertEqual(missing, [], "%s: steps (ms, before, after, rectangle) that did not reach "
                         "the display; pushes:\n%s" % (what, "\n".join(map(repr, run.pushes))))

    def drag(self, script, ms, place, size, moves):
        """A drag that starts near the bottom-left corner of the widget's part
        on the screen, away from the settings button and the arrow; returns
        the time of its release."""
        x, y, w, h = on_screen(*place, *size)
        return script.drag(ms, x + 8, y + h - 8, moves, step_ms=STEP_MS)

    def test_a_dragged_clock_pushes_its_old_and_new_place(self):
        g = self.geometry
        start = (DEFAULTS[("WDG_CLOCK", "X")], DEFAULTS[("WDG_CLOCK", "Y")])
        moves = [(10, 5), (-25, 12), (0, -30), (3, 1)]
        places = moved(start, moves, (0, SCREEN_W - g.clock_w),
                       (INFO_MIN_VISIBLE,
                        SCREEN_H - SLIDER_MIN_VISIBLE - g.clock_h))
        self.assertEqual(len(set(places)), len(places), "a motion that does not move the clock")
        script = Script()
        self.drag(script, START_MS, start, self.clock_size, moves)
        run = self.run_script("clock_drag", script)
        self.assert_pushed(run, "clock drag", drag_steps(START_MS, start, places),
                           self.clock_size)

    def test_a_panel_pulled_out_glides_out_and_pushed_back_glides_back(self):
        g = self.geometry
        # (panel, size, x, hidden row, shown row, pull, push back)
        cases = [
            ("info_panel", self.info_size, self.info_x, self.info_hidden_y, 0, 8, -6),
            ("slider", self.slider_size, g.slider_x, g.slider_hidden_y, g.slider_shown_y, -7, 9),
        ]
        for name, size, x, hidden_y, shown_y, pull, push in cases:
            with self.subTest(name):
                limits = ((x, x), (min(hidden_y, shown_y), max(hidden_y, shown_y)))
                start = (x, hidden_y)
                pulled = moved(start, [(0, pull)] * 2, *limits)
                shown = glide(pulled[-1], shown_y)
                pushed = moved(shown[-1], [(0, push)] * 2, *limits)
                hidden = glide(pushed[-1], hidden_y)
                script = Script()
                released = self.drag(script, START_MS, start, size, [(0, pull)] * 2)
                again = released + 500
                back = self.drag(script, again, shown[-1], size, [(0, push)] * 2)
                run = self.run_script(name + "_glides", script)
                for what, steps in [
                        ("drag out", drag_steps(START_MS, start, pulled)),
                        ("glide out", glide_steps(released, pulled[-1], shown)),
                        ("drag back", drag_steps(again, shown[-1], pushed)),
                        ("glide back", glide_steps(back, pushed[-1], hidden))]:
                    self.assert_pushed(run, "%s %s" % (name, what), steps, size)

    def test_a_clock_that_pushes_the_info_panel_pushes_both_places(self):
        panel_shown = (self.info_x, 0)
        start = (DEFAULTS[("WDG_CLOCK", "X")], self.geometry.info_h)
        moves = [(0, -10)] * 3
        clock_places = [(start[0], start[1] + dy) for dy in (-10, -20, -30)]
        panel_places = [(self.info_x, dy) for dy in (-10, -20, -30)]
        script = Script()
        self.drag(script, START_MS, start, self.clock_size, moves)
        run = self.run_script("clock_pushes_panel", script,
                              config={("WDG_INFO", "StartupVisible"): True,
                                      ("WDG_CLOCK", "Y"): start[1]})
        self.assert_pushed(run, "info panel pushed by the clock",
                           drag_steps(START_MS, panel_shown, panel_places), self.info_size)
        self.assert_pushed(run, "clock pushing the info panel",
                           drag_steps(START_MS, start, clock_places), self.clock_size)

    def test_each_step_of_the_arrow_and_its_glide_back_shows_in_a_frame_of_its_own(self):
        g = self.geometry
        speed = DEFAULTS[("WDG_UNLOCK", "ArrowRetSpeed")]
        arrow_size = (g.arrow_w, g.arrow_h)
        to_screen = lambda arrow_x: (g.slider_x + arrow_x, g.slider_shown_y + g.arrow_y)
        dragged = [g.arrow_rest_x + 10 * n for n in range(1, 6)]
        returning = list(range(dragged[-1] - speed, g.arrow_rest_x, -speed)) + [g.arrow_rest_x]
        script = Script()
        slider = (g.slider_x, g.slider_hidden_y)
        # Two motions, each within a finger's reach.
        half = g.slider_h // 2
        shown = self.drag(script, START_MS, slider, self.slider_size,
                          [(0, -half), (0, half - g.slider_h)])
        x, y = g.arrow_centre()
        pressed = shown + 500
        released = script.drag(pressed, x, y, [(10, 0)] * len(dragged), step_ms=STEP_MS)
        run = self.run_script("arrow_frames", script)
        both = ("update", "flip")
        self.assert_pushed(run, "arrow drag", [
            (ms, to_screen(before), to_screen(after)) for ms, before, after in
            drag_steps(pressed, g.arrow_rest_x, dragged)], arrow_size, both)
        self.assert_pushed(run, "arrow glide back", [
            (ms, to_screen(before), to_screen(after)) for ms, before, after in
            glide_steps(released, dragged[-1], returning)], arrow_size, both)


def passes(pushes, start_ms, end_ms):
    """The pushes from start_ms to end_ms, by pass of the main loop: the
    controlled clock moves only while the program waits, so one pass's
    pushes share their time."""
    by_ms = {}
    for push in pushes:
        if start_ms <= push.ms <= end_ms:
            by_ms.setdefault(push.ms, []).append(push)
    return [by_ms[ms] for ms in sorted(by_ms)]


@needs_theme
class OneUpdatePerFrame(unittest.TestCase):
    """Each frame of a drag or a glide reaches the display in one update of
    what changed, on either library: no frame of the whole screen follows a
    push, and a glide of the settings list pushes its rows alone."""

    def assert_one_update_each(self, what, frames, rows=None):
        self.assertGreater(len(frames), 3, "%s: too few frames to judge" % what)
        for frame in frames:
            self.assertEqual(["update"], [p.kind for p in frame], "%s: %s" % (what, frame))
            if rows:
                self.assertEqual(rows, (frame[0].x, frame[0].y, frame[0].w, frame[0].h),
                                 "%s: %s" % (what, frame))

    def test_clock_drags_list_drags_and_glides_show_one_update_per_frame(self):
        page = Page()
        script = Script()
        clock_released = script.drag(START_MS, 100, 150, [(0, 3)] * 6 + [(2, -3)] * 6,
                                     step_ms=STEP_MS)
        opened = open_settings(script, page, clock_released + 1000)
        x, y = page.row_centre(LIGHT_TIME)
        listed = opened + 500
        # Past the tap slop with the first move, then a flick: the release
        # sets the list gliding.
        list_released = script.drag(listed, x, y, [(0, -12)] * 8, step_ms=STEP_MS)
        run = run_program("one_update_per_frame", script.quit(list_released + 3000))
        self.assertEqual(run.returncode, 1, run.describe())
        self.assert_one_update_each("clock drag", passes(run.pushes, START_MS + STEP_MS,
                                                         clock_released - 1))
        drag_frames = passes(run.pushes, listed + 2 * STEP_MS, list_released - 1)
        self.assert_one_update_each("list drag", drag_frames)
        rows = (drag_frames[0][0].x, drag_frames[0][0].y, drag_frames[0][0].w,
                drag_frames[0][0].h)
        self.assertLess(rows[2] * rows[3], SCREEN_W * SCREEN_H, rows)
        self.assert_one_update_each("list glide",
                                    passes(run.pushes, list_released, list_released + 2000), rows)


def script_end(script):
    """A time after the script's last line, for the closing quit."""
    return max(int(line.split()[1]) for line in script.lines) + 1000


if __name__ == "__main__":
    unittest.main()
