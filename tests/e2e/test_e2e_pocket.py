"""Nothing but a finger unlocks: deliberate drags and flicks of the arrow
unlock, while motions no finger makes (a jump far beyond what a finger
covers between two reports) move nothing, neither the arrow nor a panel
nor the clock. Scripted on the controlled clock, SDL's dummy driver."""

import unittest

from touch_paths import DELIBERATE, POCKET, STILL_LOCKED, play_on_arrow
from vorla_e2e import (QUIT_TRACE, START_TRACE, Geometry, Script, check_screenshot, needs_theme,
                       run_program)

WORK = Script.WORKDIR


@needs_theme
class ArrowPaths(unittest.TestCase):
    def test_each_path_unlocks_only_when_a_finger_made_it(self):
        geometry = Geometry()
        for path in DELIBERATE + POCKET:
            with self.subTest(path.label):
                run = run_program("arrow-" + path.name(), play_on_arrow(path, geometry))
                self.assertEqual(1, run.returncode, run.describe())
                # The press pulse, then the mark unless the path unlocked.
                locked = [] if path.unlocks else ["mark " + STILL_LOCKED]
                self.assertEqual(START_TRACE + ["vibrate 50"] + locked + QUIT_TRACE, run.trace,
                                 run.describe())


@needs_theme
class JumpsMoveNothing(unittest.TestCase):
    def test_a_jump_neither_pulls_a_panel_nor_drags_the_clock(self):
        # Each press is followed 10 ms later by one motion far beyond a
        # finger's reach, then the release: the screen stays as it started,
        # panels hidden and the clock at its place.
        geometry = Geometry()
        clock_x, clock_y = 0, 120
        slider_strip = (geometry.slider_x + geometry.slider_w // 2, 320 - 5)
        cases = [
            ("slider pulled up", slider_strip, (0, -200)),
            ("top panel pulled down", (120, 10), (0, 200)),
            ("clock dragged", (clock_x + geometry.clock_w // 2, clock_y + 20), (100, 100)),
        ]
        for label, (x, y), (dx, dy) in cases:
            with self.subTest(label):
                script = Script()
                script.touch_down(500, x, y).motion(510, x + dx, y + dy, dx, dy)
                script.touch_up(530, x + dx, y + dy)
                script.shot(1500, WORK + "/after.bmp").quit(1600)
                run = run_program("jump-" + label.replace(" ", "-"), script)
                self.assertEqual(1, run.returncode, run.describe())
                check_screenshot(self, run.path("after.bmp"), "hidden")
                self.assertEqual((str(clock_x), str(clock_y)),
                                 (run.config.get(("WDG_CLOCK", "X")),
                                  run.config.get(("WDG_CLOCK", "Y"))))


if __name__ == "__main__":
    unittest.main()
