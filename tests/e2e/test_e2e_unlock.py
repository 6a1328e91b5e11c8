"""Unlocking and dragging on SDL's dummy driver, scripted on the controlled
clock: the arrow's end stop, the clock position saved at the end, and the
screen compared with the reference pictures."""

import unittest

from touch_paths import show_slider, steps
from vorla_e2e import (BOTH_PANELS_SHOWN, INFO_MIN_VISIBLE, QUIT_TRACE, SCREEN_H, SCREEN_W,
                       SLIDER_MIN_VISIBLE, START_TRACE, Geometry, Script, check_screenshot,
                       load_image, needs_theme, run_program, screenshot_differs)

WORK = Script.WORKDIR


def drag_arrow(script, geometry, ms, distance, release=False):
    x, y = geometry.arrow_centre()
    return script.drag(ms, x, y, [(dx, 0) for dx in steps(distance)], release=release)


@needs_theme
class Unlock(unittest.TestCase):
    def setUp(self):
        self.geometry = Geometry()
        self.arrow_travel = (self.geometry.arrow_x_max - self.geometry.arrow_w
                             - self.geometry.arrow_rest_x)

    def test_only_a_drag_beyond_the_end_unlocks(self):
        cases = [
            ("to the end", self.arrow_travel, False),
            ("one pixel beyond", self.arrow_travel + 1, True),
            ("far beyond", self.arrow_travel + 200, True),
        ]
        for label, distance, unlocks in cases:
            with self.subTest(label):
                script = Script()
                ms = show_slider(script, self.geometry, 500)
                ms = drag_arrow(script, self.geometry, ms + 200, distance)
                script.mark(ms + 200, "still locked").quit(ms + 400)
                run = run_program("unlock-" + label.replace(" ", "-"), script)
                self.assertEqual(1, run.returncode, run.describe())
                touch = ["vibrate 50"]
                still_locked = [] if unlocks else ["mark still locked"]
                self.assertEqual(START_TRACE + touch + still_locked + QUIT_TRACE, run.trace)

    def test_the_unlock_saves_where_the_clock_was_dragged(self):
        geometry = self.geometry
        script = Script()
        clock_x, clock_y = 0, 120
        ms = script.drag(400, clock_x + geometry.clock_w // 2, clock_y + geometry.clock_h // 2,
                         [(10, -10)] * 6)
        ms = show_slider(script, geometry, ms + 200)
        drag_arrow(script, geometry, ms + 200, self.arrow_travel + 30)
        run = run_program("unlock-saves-clock", script)
        self.assertEqual(1, run.returncode, run.describe())
        expected_x = min(clock_x + 60, SCREEN_W - geometry.clock_w)
        expected_y = max(clock_y - 60, INFO_MIN_VISIBLE)
        self.assertEqual((str(expected_x), str(expected_y)),
                         (run.config.get(("WDG_CLOCK", "X")), run.config.get(("WDG_CLOCK", "Y"))))

    def test_the_hidden_slider_keeps_its_arrow_out_of_reach(self):
        # Hidden, the arrow lies below the screen: a drag along the bottom
        # edge moves nothing and unlocks nothing.
        geometry = self.geometry
        script = Script()
        ms = script.drag(400, geometry.slider_x + geometry.arrow_rest_x + 2, 319,
                         [(10, 0)] * 25)
        script.mark(ms + 100, "still locked").quit(ms + 200)
        run = run_program("unlock-hidden", script)
        self.assertEqual(START_TRACE + ["mark still locked"] + QUIT_TRACE, run.trace)

    def test_the_clock_stops_at_the_panels(self):
        geometry = self.geometry
        cases = [
            ("up", -400, INFO_MIN_VISIBLE),
            ("down", 400, SCREEN_H - SLIDER_MIN_VISIBLE - geometry.clock_h),
        ]
        for label, dy, expected_y in cases:
            with self.subTest(label):
                script = Script()
                ms = script.drag(400, geometry.clock_w // 2, 120 + geometry.clock_h // 2,
                                 [(0, d) for d in steps(dy, 20)])
                script.quit(ms + 100)
                run = run_program("clock-" + label, script)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(str(expected_y), run.config.get(("WDG_CLOCK", "Y")))


@needs_theme
class Screens(unittest.TestCase):
    def test_the_lock_screen_matches_the_references(self):
        geometry = Geometry()
        arrow_x, arrow_y = geometry.arrow_centre()
        cases = [
            ("hidden", None, lambda s, shot: s.shot(1000, shot)),
            ("shown", BOTH_PANELS_SHOWN, lambda s, shot: s.shot(1000, shot)),
            ("arrow_mid_drag", BOTH_PANELS_SHOWN,
             lambda s, shot: s.shot(s.drag(800, arrow_x, arrow_y, [(10, 0)] * 8,
                                           release=False) + 100, shot)),
        ]
        for name, config, take in cases:
            with self.subTest(name):
                script = Script()
                shot = WORK + "/%s.bmp" % name
                take(script, shot)
                script.quit(3000)
                run = run_program("screen-" + name, script,
                                  config=config)
                self.assertEqual(1, run.returncode, run.describe())
                check_screenshot(self, run.path(name + ".bmp"), name, source=True)

    def test_a_released_arrow_glides_back_to_rest(self):
        geometry = Geometry()
        x, y = geometry.arrow_centre()
        script = Script()
        ms = script.drag(800, x, y, [(10, 0)] * 8, release=False)
        script.shot(ms + 50, WORK + "/held.bmp")
        script.touch_up(ms + 100, x + 80, y)
        script.shot(ms + 1500, WORK + "/back.bmp")
        script.quit(ms + 1600)
        run = run_program("screen-glide", script,
                          config=BOTH_PANELS_SHOWN)
        self.assertEqual(1, run.returncode, run.describe())
        screenshot_differs(self, run.path("held.bmp"), run.path("back.bmp"))
        check_screenshot(self, run.path("back.bmp"), "shown")

    def test_the_dark_screen_is_black_and_waking_redraws_it(self):
        script = (Script().shot(1000, WORK + "/lit.bmp").shot(7000, WORK + "/dark.bmp")
                  .key_down(8000, 13).shot(9000, WORK + "/woken.bmp").quit(9100))
        run = run_program("screen-dark", script)
        self.assertEqual(1, run.returncode, run.describe())
        dark = load_image(run.path("dark.bmp"))
        self.assertEqual(((0, 0), (0, 0), (0, 0)), dark.getextrema())
        check_screenshot(self, run.path("woken.bmp"), "hidden")


if __name__ == "__main__":
    unittest.main()
