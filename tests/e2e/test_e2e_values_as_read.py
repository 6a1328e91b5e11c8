"""Configuration values that would leave the phone locked for good, however
they got into the file (a hand edit, an old file), taken as the program can
use them, in the real program on the controlled clock: a light-up key that
no key sends wakes as the OK key; a slider strip, an arrow rest or a track
end off the panel still lets a drag show the slider and unlock. The file
keeps what was stored."""

import unittest

from touch_paths import steps
from vorla_e2e import (DEFAULTS, KEY_CALL, KEY_OK, QUIT_TRACE, SCREEN_H, SCREEN_W, START_TRACE,
                       Geometry, Script, fade_in_trace, fade_out_trace, needs_theme, run_program)


def held(value, lowest, highest):
    return max(min(value, highest), lowest)


class HeldSlider:
    """Where the slider and its arrow are with the configured values held to
    the theme's images: a strip of 1 to h rows, the arrow's rest on the panel
    with room for a track of its own width, the track's end on the panel at
    least that far beyond the rest."""

    def __init__(self, geometry, config):
        def value(group, key):
            return config.get((group, key), DEFAULTS[(group, key)])

        g = geometry
        room = max(g.slider_w - g.arrow_w, 0)
        shortest = min(g.arrow_w, room)
        self.min_visible = held(value("WDG_UNLOCK", "MinVisible"), 1, g.slider_h)
        self.rest = held(value("WDG_UNLOCK", "ArrowX"), 0, room - shortest)
        self.right_limit = held(value("FONT", "ArrowXMax"), self.rest + g.arrow_w + shortest,
                                g.slider_w)
        self.row = held(value("WDG_UNLOCK", "ArrowY"), 0, g.slider_h - g.arrow_h)
        self.geometry = g

    def show(self, script, ms):
        """Pulls the hidden slider up by its strip, beside the arrow; returns
        the time of the release."""
        g = self.geometry
        hidden_y = SCREEN_H - self.min_visible
        y = hidden_y + (self.min_visible - 1) // 2
        x = g.slider_x + (self.rest + g.arrow_w + 10 if self.rest < 100 else 10)
        return script.drag(ms, x, y, [(0, dy) for dy in steps(-g.slider_h)])

    def drag_arrow_beyond_its_end(self, script, ms):
        """A finger's stroke from the arrow's middle along its row, 10 px per
        report at 50 reports a second, to 10 px beyond the track's end."""
        g = self.geometry
        x = g.slider_x + self.rest + g.arrow_w // 2
        y = g.slider_shown_y + self.row + g.arrow_h // 2
        distance = self.right_limit - g.arrow_w - self.rest + 10
        assert x + distance < SCREEN_W, "the end lies beyond a finger's reach"
        return script.drag(ms, x, y, [(dx, 0) for dx in steps(distance)], release=False)


class LightUpKey(unittest.TestCase):
    def test_a_light_up_key_that_no_key_sends_is_the_ok_key(self):
        for stored in (-1, 0, 1000, 2147483647):
            with self.subTest(stored):
                script = (Script()
                          .key_down(6000, KEY_CALL).key_up(6050, KEY_CALL)
                          .mark(7000, "still dark")
                          .key_down(8000, KEY_OK).key_up(8050, KEY_OK)
                          .mark(8600, "woken")
                          .quit(9000))
                run = run_program("light-up-key-%d" % stored, script,
                                  config={("SCREEN", "LightUpKey"): stored})
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(START_TRACE + fade_out_trace()
                                 + ["keylight off", "screen off", "mark still dark"]
                                 + fade_in_trace() + ["mark woken"] + QUIT_TRACE, run.trace)
                self.assertEqual(str(stored), run.config.get(("SCREEN", "LightUpKey")))


@needs_theme
class SliderGeometry(unittest.TestCase):
    def test_a_slider_off_its_panel_still_shows_and_unlocks(self):
        cases = [
            ("no strip", {("WDG_UNLOCK", "MinVisible"): 0}),
            ("a strip beyond the panel", {("WDG_UNLOCK", "MinVisible"): 100000}),
            ("the end beyond the panel", {("FONT", "ArrowXMax"): 400}),
            ("the end before the rest", {("FONT", "ArrowXMax"): 0}),
            ("the rest far right", {("WDG_UNLOCK", "ArrowX"): 100000}),
            ("the rest far left", {("WDG_UNLOCK", "ArrowX"): -100000}),
            ("the arrow below the panel", {("WDG_UNLOCK", "ArrowY"): 100000}),
            ("all at once", {("WDG_UNLOCK", "MinVisible"): 0, ("FONT", "ArrowXMax"): 400,
                             ("WDG_UNLOCK", "ArrowX"): 100000}),
        ]
        geometry = Geometry()
        for label, config in cases:
            with self.subTest(label):
                slider = HeldSlider(geometry, config)
                script = Script()
                ms = slider.show(script, 500)
                ms = slider.drag_arrow_beyond_its_end(script, ms + 300)
                script.mark(ms + 200, "still locked").quit(ms + 400)
                run = run_program("slider-" + label.replace(" ", "-"), script, config=config)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(START_TRACE + ["vibrate 50"] + QUIT_TRACE, run.trace)
                for (group, key), value in config.items():
                    self.assertEqual(str(value), run.config.get((group, key)))

    def test_a_track_that_ends_before_its_rest_needs_the_whole_stroke(self):
        # Read as it stands, every motion of the arrow would ask for a place
        # beyond such an end: the first one would unlock.
        for end in (0, -100000):
            with self.subTest(end):
                config = {("FONT", "ArrowXMax"): end, ("WDG_UNLOCK", "StartupVisible"): True}
                slider = HeldSlider(Geometry(), config)
                g = slider.geometry
                x = g.slider_x + slider.rest + g.arrow_w // 2
                y = g.slider_shown_y + slider.row + g.arrow_h // 2
                script = Script()
                ms = script.drag(500, x, y, [(10, 0), (10, 0)])
                script.mark(ms + 200, "still locked").quit(ms + 400)
                run = run_program("slider-short-track-%d" % end, script, config=config)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(START_TRACE + ["vibrate 50", "mark still locked"] + QUIT_TRACE,
                                 run.trace)


if __name__ == "__main__":
    unittest.main()
