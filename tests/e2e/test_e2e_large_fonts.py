"""Larger fonts on the lock screen (FONT / Small and Big above their
defaults, as the settings page accepts them): the text of each widget stays
inside it, so that dragging and gliding the widgets away and back leaves
nothing behind, and the time line never reaches into the date line. The
screenshots of these runs are the README's pictures of larger fonts."""

import unittest

from vorla_e2e import (DATE_OFFSET, INFO_MIN_VISIBLE, SCREEN_W, SLIDER_MIN_VISIBLE, Difference,
                       Geometry, Script, check_screenshot, load_image, needs_theme, run_program)

WORK = Script.WORKDIR
SMALL, BIG = 24, 60
LIT = {("FPS", "LightTime"): 600}
LARGE = {**LIT, ("FONT", "Small"): SMALL, ("FONT", "Big"): BIG}
CLOCK_Y = 120
STEP = 10


def moves(dy):
    return [(0, STEP if dy > 0 else -STEP)] * (abs(dy) // STEP)


def away_and_back(script, g, ms):
    """The clock dragged down and back up to its place, then both panels
    glided out (a screenshot of them shown) and back in. Returns the time
    after the last glide."""
    clock = (g.clock_w // 2, CLOCK_Y + g.clock_h // 2)
    ms = script.drag(ms, clock[0], clock[1], moves(60))
    ms = script.drag(ms + 200, clock[0], clock[1] + 60, moves(-60))
    # Pulled by their strips, each panel glides out on release.
    ms = script.drag(ms + 200, SCREEN_W // 2, INFO_MIN_VISIBLE // 2, moves(40))
    ms = script.drag(ms + 300, SCREEN_W // 2, g.slider_hidden_y + SLIDER_MIN_VISIBLE // 2,
                     moves(-80))
    script.shot(ms + 300, WORK + "/large_font_shown.bmp")
    # Pushed back by their edges away from the settings button and the arrow.
    ms = script.drag(ms + 400, 10, g.info_h - 10, moves(-40))
    ms = script.drag(ms + 300, SCREEN_W - 10, g.slider_shown_y + 5, moves(80))
    return ms + 300


@needs_theme
class LargeFonts(unittest.TestCase):
    def test_moving_away_and_back_leaves_nothing_behind(self):
        g = Geometry()
        script = Script().shot(1000, WORK + "/large_font_hidden.bmp")
        ms = away_and_back(script, g, 1200)
        script.shot(ms, WORK + "/back.bmp").quit(ms + 100)
        run = run_program("large-fonts", script, config=LARGE)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(str(CLOCK_Y), run.config.get(("WDG_CLOCK", "Y")), run.describe())
        fresh = load_image(run.path("large_font_hidden.bmp"))
        left = Difference(load_image(run.path("back.bmp")), fresh, channel_tolerance=0)
        self.assertEqual(0, left.differing, "left behind: %s" % left)
        for name in ("large_font_hidden", "large_font_shown"):
            check_screenshot(self, run.path(name + ".bmp"), name, source=True)

    def test_the_time_line_stays_above_the_date_line(self):
        # The date's rows of the clock are the same under a small and a
        # large time line.
        g = Geometry()
        box = (0, CLOCK_Y + DATE_OFFSET, g.clock_w, CLOCK_Y + g.clock_h)
        dates = []
        for big in (20, BIG + 30):
            script = Script().shot(1000, WORK + "/clock.bmp").quit(1100)
            config = {**LARGE, ("FONT", "Big"): big}
            run = run_program("large-time-%d" % big, script, config=config)
            self.assertEqual(1, run.returncode, run.describe())
            dates.append(load_image(run.path("clock.bmp")).crop(box))
        difference = Difference(dates[0], dates[1], channel_tolerance=0)
        self.assertEqual(0, difference.differing, str(difference))


if __name__ == "__main__":
    unittest.main()
