"""A missing clock background, info panel background, unlock slider or
unlock arrow: the program draws a plain stand-in of the default theme's size
in its place, so the phone can still be unlocked through the real pointer
path (slider pulled up, arrow dragged past its end), the clock can still be
dragged, each new minute is drawn afresh rather than over the last, and the
info panel still shows its status line and opens the settings page from its
button. Each run uses a copy of the shipped theme with one image removed."""

import os
import shutil
import unittest

from abuse_support import ended_at, run_in, unlock_gesture
from vorla_e2e import (DATA_DIR, DEFAULTS, FAKE_TIME, INFO_MIN_VISIBLE, QUIT_TRACE, SCREEN_W,
                       SLIDER_MIN_VISIBLE, STAND_IN_BORDER, STAND_IN_FILL, STAND_IN_SIZES,
                       Difference, Geometry, Page, Script, check_screenshot, fresh_workdir,
                       load_image, needs_theme, tap, theme_size)

WORK = Script.WORKDIR
CLOCK_X, CLOCK_Y, CLOCK_RISE = 0, 120, 40
# The screen stays lit for the whole of a run.
LIT = {("FPS", "LightTime"): 600}


def theme_without(name, label):
    """A work directory whose root/data is the shipped theme without name."""
    workdir = fresh_workdir("stand-ins/" + label)
    root = os.path.join(workdir, "root")
    shutil.copytree(DATA_DIR, os.path.join(root, "data"))
    os.remove(os.path.join(root, "data", name))
    return workdir, root


def unlock_session(script, g):
    """Drags the clock up, pulls the slider up, takes a screenshot, and
    drags the arrow past its end; a mark and a quit follow in case the
    unlock does not happen. Returns the time of that quit."""
    ms = script.drag(400, CLOCK_X + g.clock_w // 2, CLOCK_Y + g.clock_h // 2,
                     [(0, -10)] * (CLOCK_RISE // 10))
    strip_y = g.slider_hidden_y + SLIDER_MIN_VISIBLE // 2
    ms = script.drag(ms + 200, g.slider_x + g.slider_w // 2, strip_y,
                     [(0, -10)] * ((g.slider_h + 9) // 10))
    script.shot(ms + 300, WORK + "/shown.bmp")
    x, y = g.arrow_centre()
    travel = g.arrow_x_max - g.arrow_w - g.arrow_rest_x
    ms = script.drag(ms + 400, x, y, [(10, 0)] * (travel // 10 + 2), release=False)
    script.mark(ms + 200, "still locked")
    script.quit(ms + 400)
    return ms + 400


@needs_theme
class StandIns(unittest.TestCase):
    def stand_in_place(self, name, g):
        """Top-left corner of the stand-in on the screenshot (above the
        screen for the hidden info panel)."""
        slider_y = g.slider_shown_y
        return {
            "wdg_clock/bg.png": (CLOCK_X, CLOCK_Y - CLOCK_RISE),
            "wdg_info/bg.png": ((SCREEN_W - g.info_w) // 2, INFO_MIN_VISIBLE - g.info_h),
            "wdg_unlock/bg.png": (g.slider_x, slider_y),
            "wdg_unlock/arrow.png": (g.slider_x + g.arrow_rest_x, slider_y + g.arrow_y),
        }[name]

    def test_each_missing_image_still_lets_the_phone_be_unlocked(self):
        for name in STAND_IN_SIZES:
            with self.subTest(name):
                workdir, root = theme_without(name, name.replace("/", "-"))
                g = Geometry(os.path.join(root, "data"))
                script = Script()
                quit_at = unlock_session(script, g)
                run = run_in(workdir, root, script, config=LIT)
                where = "%s missing:\n%s%s" % (name, run.describe(), run.stderr)
                self.assertEqual(1, run.returncode, where)
                self.assertNotIn("mark still locked", run.trace, where)
                self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):], where)
                self.assertLess(ended_at(run), quit_at, where)
                self.assertEqual(str(CLOCK_Y - CLOCK_RISE), run.config.get(("WDG_CLOCK", "Y")),
                                 where)
                shown = load_image(run.path("shown.bmp"))
                x, y = self.stand_in_place(name, g)
                w, h = STAND_IN_SIZES[name]
                self.assertEqual(STAND_IN_BORDER, shown.getpixel((x, y + h - 1)), where)
                self.assertEqual(STAND_IN_BORDER, shown.getpixel((x + w - 1, y + h - 1)), where)
                self.assertEqual(STAND_IN_FILL, shown.getpixel((x + 2, y + h - 2)), where)

    def test_the_info_panel_stand_in_shows_its_status_line_and_its_button(self):
        page = Page()
        workdir, root = theme_without("wdg_info/bg.png", "info-panel")
        script = Script()
        x, y = page.panel_strip
        script.drag(300, x, y, [(0, 20)] * ((page.panel_drop + 19) // 20))
        script.shot(1000, WORK + "/info.bmp")
        tap(script, 1100, page.settings_button)
        script.shot(1800, WORK + "/page.bmp")
        tap(script, 2000, page.close)
        ms = unlock_gesture(script, 4000)
        script.mark(ms + 200, "still locked")
        script.quit(ms + 400)
        # The default light time (the page shows it), never reached between
        # two steps.
        run = run_in(workdir, root, script)
        where = run.describe() + run.stderr
        self.assertEqual(1, run.returncode, where)
        self.assertNotIn("mark still locked", run.trace, where)

        # The panel pulled down: the stand-in at the top of the screen.
        shown = load_image(run.path("info.bmp"))
        w, h = STAND_IN_SIZES["wdg_info/bg.png"]
        left = (SCREEN_W - w) // 2
        for corner in ((left, 0), (left + w - 1, h - 1)):
            self.assertEqual(STAND_IN_BORDER, shown.getpixel(corner), where)
        self.assertEqual(STAND_IN_FILL, shown.getpixel((left + 2, h - 2)), where)

        def drawn_over_the_fill(x0, y0, x1, y1):
            return sum(1 for px in range(x0, x1) for py in range(y0, y1)
                       if shown.getpixel((px, py)) != STAND_IN_FILL)

        # The status line ("Phone Locked") in its rows, the settings button
        # in its place.
        status_y = DEFAULTS[("WDG_INFO", "StatusY")]
        self.assertGreater(drawn_over_the_fill(left + 1, status_y, left + w - 1, h - 1), 50,
                           where)
        button_w, button_h = theme_size("wdg_info/but.png")
        button_x, button_y = (SCREEN_W - button_w) // 2, DEFAULTS[("WDG_INFO", "ButtonY")]
        self.assertGreater(drawn_over_the_fill(button_x, button_y, button_x + button_w,
                                               button_y + button_h),
                           button_w * button_h // 2, where)
        # Its button opens the settings page.
        check_screenshot(self, run.path("page.bmp"), "settings_top")

    def test_the_clock_stand_in_shows_each_minute_afresh(self):
        # From 09:40:55 the clock turns to the next minute while lit; the
        # screen must then look like a fresh start at that minute.
        name = "wdg_clock/bg.png"
        minute_before = FAKE_TIME[:-4] + "0:55"
        shots = {}
        for label, start, shot_times in (("turned", minute_before, (1000, 8000)),
                                         ("fresh", FAKE_TIME, (1000,))):
            workdir, root = theme_without(name, "minute-" + label)
            script = Script()
            for ms in shot_times:
                script.shot(ms, WORK + "/clock-%d.bmp" % ms)
            script.quit(shot_times[-1] + 100)
            run = run_in(workdir, root, script, config=LIT,
                         extra_env={"VORLA_FAKE_TIME": start})
            self.assertEqual(1, run.returncode, run.describe())
            for ms in shot_times:
                shots[label, ms] = load_image(run.path("clock-%d.bmp" % ms))
        turned = Difference(shots["turned", 8000], shots["turned", 1000], channel_tolerance=0)
        self.assertGreater(turned.differing, 0, "the minute did not turn on the screen")
        afresh = Difference(shots["turned", 8000], shots["fresh", 1000], channel_tolerance=0)
        self.assertEqual(0, afresh.differing, str(afresh))


if __name__ == "__main__":
    unittest.main()
