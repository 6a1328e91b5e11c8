"""Still screens in the real program on the controlled clock, from the shim's
record of what is pushed to the display: the lit lock screen left alone
pushes nothing but what a refresh changes (the clock's new minute); the
settings page and the soft keyboard left alone push nothing. Each answers a
touch within a frame's time, as the loops that showed frame after frame
did."""

import unittest

from vorla_e2e import (DEFAULTS, LIGHT_TIME, TAP_MS, Geometry, Page, Script,
                       needs_theme, open_settings, run_program, tap)

FRAME_MS = 1000 // DEFAULTS[("FPS", "ScreenMaxFPS")]
# The wall clock turns 09:42 three seconds into the run: between the clock's
# second refresh and its third.
NEAR_A_MINUTE = {"VORLA_FAKE_TIME": "2024-05-17 09:41:57"}
NO_DARK = {("FPS", "LightTime"): 60}


def between(pushes, start_ms, end_ms):
    return [p for p in pushes if start_ms < p.ms < end_ms]


@needs_theme
class StillScreens(unittest.TestCase):
    def assert_answered(self, pushes, touch_ms, frame_ms=FRAME_MS):
        answer = [p for p in pushes if p.ms >= touch_ms]
        self.assertTrue(answer, "nothing shown after the touch at %d ms" % touch_ms)
        self.assertLessEqual(answer[0].ms - touch_ms, frame_ms, answer[0])

    def test_a_still_lock_screen_pushes_only_the_clock_s_new_minute(self):
        g = Geometry()
        clock = (DEFAULTS[("WDG_CLOCK", "X")], DEFAULTS[("WDG_CLOCK", "Y")], g.clock_w, g.clock_h)
        touch_ms = 8500
        script = Script()
        x, y = clock[0] + 8, clock[1] + 8
        script.touch_down(touch_ms, x, y)
        script.motion(touch_ms, x, y + 5, 0, 5)
        script.touch_up(touch_ms + 100, x, y + 5)
        script.quit(touch_ms + 500)
        run = run_program("still_lock_screen", script, config=NO_DARK, extra_env=NEAR_A_MINUTE)
        self.assertEqual(1, run.returncode, run.describe())
        idle = between(run.pushes, 0, touch_ms)
        # One update, on either library: no frame after it.
        self.assertEqual(["update"], [p.kind for p in idle], idle)
        self.assertGreater(idle[0].ms, 3000)
        self.assertTrue(idle[0].covers(*clock), idle[0])
        self.assert_answered(run.pushes, touch_ms)

    def test_a_still_settings_page_and_keyboard_push_nothing(self):
        page = Page()
        if not page.ready:
            self.skipTest("the settings theme or the font is not there")
        script = Script()
        opened = open_settings(script, page, 500)
        row_ms = opened + 2000
        tap(script, row_ms, page.row_centre(LIGHT_TIME))
        keyboard_shown = row_ms + 1500
        enter_ms = keyboard_shown + 2000
        tap(script, enter_ms, page.enter())
        tap(script, enter_ms + 1500, page.close)
        script.quit(enter_ms + 3000)
        run = run_program("still_pages", script, config=NO_DARK)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual([], between(run.pushes, opened, row_ms), "the page left alone")
        # The row acts on its release, TAP_MS after the touch, and the
        # keyboard shows after the row's 50 ms pulse.
        self.assert_answered(run.pushes, row_ms + TAP_MS, 50 + FRAME_MS)
        self.assertEqual([], between(run.pushes, keyboard_shown, enter_ms),
                         "the keyboard left alone")
        # A key pulses for 50 ms too; the keyboard shows 25 frames a second.
        self.assert_answered(run.pushes, enter_ms, 50 + 1000 // 25)


if __name__ == "__main__":
    unittest.main()
