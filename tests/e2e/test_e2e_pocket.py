"""Nothing but a finger unlocks: deliberate drags and flicks of the arrow
unlock, while motions no finger makes (a jump far beyond what a finger
covers between two reports) move nothing, neither the arrow nor a panel
nor the clock, and end the touch they break: its drags end as at a
release, the settings button opens nothing, and the rest of the touch
moves nothing. Scripted on the controlled clock, SDL's dummy driver."""

import unittest

from touch_paths import (DELIBERATE, POCKET, STILL_LOCKED, SWIPE_PX, TABLE_FILE, play_on_arrow,
                         steps, table_text)
from vorla_e2e import (BOTH_PANELS_SHOWN, QUIT_TRACE, SCREEN_H, SLIDER_MIN_VISIBLE, START_TRACE,
                       Geometry, Page, Script, check_screenshot, needs_theme, run_program)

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

    def test_the_written_table_is_the_deliberate_paths(self):
        # The unit tests of the touch rules read the deliberate paths from
        # the written table: it must be today's (touch_paths.py --write).
        with open(TABLE_FILE) as table:
            self.assertEqual(table_text(DELIBERATE), table.read(),
                             "tests/e2e/finger_paths.txt is stale: run touch_paths.py --write")


@needs_theme
class JumpsMoveNothing(unittest.TestCase):
    def test_a_jump_neither_pulls_a_panel_nor_drags_the_clock(self):
        # Each press is followed 10 ms later by one motion far beyond a
        # finger's reach, then the release: the screen stays as it started,
        # panels hidden and the clock at its place.
        geometry = Geometry()
        clock_x, clock_y = 0, 120
        slider_strip = (geometry.slider_x + geometry.slider_w // 2, SCREEN_H - 5)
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


@needs_theme
class APullOpensAPanel(unittest.TestCase):
    def test_only_a_fingers_pull_of_its_strip_shows_the_slider(self):
        # A stroke over the hidden slider's strip, released, then a swipe
        # where the arrow of the shown slider would be: it unlocks only when
        # the stroke pulled the slider up along its column.
        geometry = Geometry()
        strip = (geometry.slider_x + 20, geometry.slider_hidden_y + SLIDER_MIN_VISIBLE // 2)
        cases = [
            ("pulled straight up", [(0, -10)] * 8, True),
            ("pulled up drifting sideways", [(3, -10)] * 8, True),
            ("pulled up, sideways by less than half", [(4, -10)] * 8, True),
            ("drawn up, sideways by half", [(5, -10)] * 8, False),
            ("sideways, ending up", [(20, 0)] * 6 + [(20, -5)], False),
            ("pulled up at a pace no finger keeps", [(0, -2), (0, -30), (0, -2), (0, -30)], False),
        ]
        for label, moves, shows in cases:
            with self.subTest(label):
                script = Script()
                ms = script.drag(500, strip[0], strip[1], moves)
                x, y = geometry.arrow_centre()
                ms = script.drag(ms + 300, x, y, [(dx, 0) for dx in steps(SWIPE_PX, 20)])
                script.mark(ms + 300, STILL_LOCKED).quit(ms + 400)
                run = run_program("pull-" + label.replace(" ", "-").replace(",", ""), script)
                self.assertEqual(1, run.returncode, run.describe())
                pulse = ["vibrate 50"] if shows else []
                locked = [] if shows else ["mark " + STILL_LOCKED]
                self.assertEqual(START_TRACE + pulse + locked + QUIT_TRACE, run.trace,
                                 run.describe())


# Far beyond a finger's reach, however long after the report before.
JUMP = (100, 0)


@needs_theme
class AJumpEndsTheTouch(unittest.TestCase):
    def test_the_rest_of_the_touch_moves_nothing(self):
        # Each touch is pressed, makes a finger's motions, jumps, then goes
        # on with a finger's motions that would carry on its drag; the
        # screenshot is taken before the release. The trace holds no pulse
        # of the settings button's release: the settings page did not open.
        geometry = Geometry()
        arrow = geometry.arrow_centre()
        cases = [
            # The arrow glides back to its rest, the walk does not drag it.
            ("arrow", BOTH_PANELS_SHOWN, arrow, [(10, 0)] * 8, [(10, 0)] * 5, "shown",
             ["vibrate 50"]),
            # The top panel, pulled 40 px down and then 10 px up, settles
            # hidden by that last motion and is not pulled down again.
            ("top panel", None, (120, 10), [(0, 10)] * 5 + [(0, -10)], [(0, 10)] * 5,
             "hidden", []),
            ("settings button", BOTH_PANELS_SHOWN, Page().settings_button, [], [(1, 0)] * 3,
             "shown", []),
        ]
        for label, config, (x, y), before, after, shown, pulses in cases:
            with self.subTest(label):
                script = Script()
                ms = script.drag(500, x, y, before + [JUMP] + after, release=False)
                script.shot(ms + 1000, WORK + "/touching.bmp").touch_up(ms + 1100, x, y)
                script.quit(ms + 1500)
                run = run_program("jump-ends-" + label.replace(" ", "-"), script, config=config)
                self.assertEqual(1, run.returncode, run.describe())
                check_screenshot(self, run.path("touching.bmp"), shown)
                self.assertEqual(START_TRACE + pulses + QUIT_TRACE, run.trace, run.describe())

    def test_the_clock_is_dropped_where_the_jump_found_it(self):
        geometry = Geometry()
        clock_x, clock_y = 0, 120
        x, y = clock_x + geometry.clock_w // 2, clock_y + 20
        script = Script()
        script.drag(500, x, y, [(0, 10)] * 2 + [JUMP] + [(0, 10)] * 3)
        run = run_program("jump-drops-the-clock", script.quit(1500))
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual((str(clock_x), str(clock_y + 20)),
                         (run.config.get(("WDG_CLOCK", "X")), run.config.get(("WDG_CLOCK", "Y"))))


if __name__ == "__main__":
    unittest.main()
