"""A whole visit of the settings page in the real program, scripted on the
controlled clock: open it from the info panel, switch off the brightness
fade, type a light time on the soft keyboard, choose a new light-up key,
close it; then the main loop uses the new values. Also: a quit during the
key capture saves nothing, and screenshots of the page."""

import os
import unittest

from vorla_e2e import (ENABLE_FADE, KEY_CALL, KEY_OK, LIGHT_TIME, LIGHT_UP_KEY, QUIT_TRACE, WORK,
                       Page, Script, check_screenshot, open_settings, run_program, saved_settings,
                       scroll_to_end, tap)


SHOTS = os.path.join(WORK, "settings-visit")


@unittest.skipUnless(Page().ready, "the theme or the default font is not there")
class Visit(unittest.TestCase):
    def test_a_visit_changes_the_settings_the_main_loop_uses(self):
        page = Page()
        script = Script()
        ms = open_settings(script, page, 300)
        script.shot(ms, os.path.join(SHOTS, "top.bmp"))
        tap(script, ms + 200, page.row_centre(ENABLE_FADE))
        # The light time: 5 becomes 12 on the soft keyboard.
        tap(script, ms + 600, page.row_centre(LIGHT_TIME))
        keys_at = ms + 2600
        for i, point in enumerate([page.backspace(), page.digit(1), page.digit(2), page.enter()]):
            tap(script, keys_at + 200 * i, point)
        script.shot(keys_at + 550, os.path.join(SHOTS, "keyboard.bmp"))  # "12" typed
        ms = scroll_to_end(script, page, keys_at + 2000)
        script.shot(ms, os.path.join(SHOTS, "end.bmp"))
        tap(script, ms + 200, page.row_centre(LIGHT_UP_KEY, page.end_scroll))
        script.shot(ms + 800, os.path.join(SHOTS, "capture.bmp"))
        script.key_down(ms + 1000, KEY_CALL).key_up(ms + 1050, KEY_CALL)
        closed = ms + 1500
        tap(script, closed, page.close)
        # The new light time counts from the close.
        script.mark(closed + 10000, "still lit")
        script.mark(closed + 13000, "dark")
        script.key_down(closed + 14000, KEY_OK).key_up(closed + 14050, KEY_OK)
        script.mark(closed + 14500, "old key ignored")
        script.key_down(closed + 15000, KEY_CALL).key_up(closed + 15050, KEY_CALL)
        script.mark(closed + 16000, "woken")
        script.quit(closed + 16500)

        run = run_program("settings-visit", script)
        self.assertEqual(1, run.returncode, run.describe())
        expected = saved_settings({("SCREEN", "EnableFade"): False, ("FPS", "LightTime"): 12,
                                   ("SCREEN", "LightUpKey"): KEY_CALL})
        self.assertEqual(expected, {key: run.config.get(key) for key in expected},
                         run.describe())

        trace = run.trace
        marks = [trace.index("mark " + m) for m in ("still lit", "dark", "old key ignored",
                                                    "woken")]
        # What happened before each mark, since the one before it.
        lit, dark, ignored, woken = (trace[a:b] for a, b in zip([0] + marks[:-1], marks))
        self.assertNotIn("screen off", lit, run.describe())
        # Dark without a fade: no backlight steps on the way down.
        self.assertIn("screen off", dark, run.describe())
        self.assertIn("lcd-sleep 0", dark, run.describe())
        self.assertFalse([line for line in dark if line.startswith("backlight")
                          and line not in ("backlight 0",)], run.describe())
        self.assertNotIn("screen on", ignored, run.describe())
        self.assertIn("screen on", woken, run.describe())

        for name in ("top", "keyboard", "end", "capture"):
            with self.subTest(name):
                check_screenshot(self, os.path.join(SHOTS, name + ".bmp"), "settings_" + name,
                                 source=True)

    def test_a_quit_during_the_key_capture_saves_nothing_of_the_visit(self):
        page = Page()
        script = Script()
        ms = open_settings(script, page, 300)
        tap(script, ms + 200, page.row_centre(ENABLE_FADE))
        ms = scroll_to_end(script, page, ms + 600)
        tap(script, ms, page.row_centre(LIGHT_UP_KEY, page.end_scroll))
        script.mark(ms + 500, "capturing")
        script.quit(ms + 1000)
        script.mark(ms + 1500, "too late")

        run = run_program("settings-quit-capture", script)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertIn("mark capturing", run.trace, run.describe())
        # A pulse each for the settings button, the fade row and the key row.
        before_capture = run.trace[:run.trace.index("mark capturing")]
        self.assertEqual(["vibrate 50"] * 3, [l for l in before_capture if l.startswith("vibrate")],
                         run.describe())
        self.assertNotIn("mark too late", run.trace, run.describe())
        self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):], run.describe())
        for key in (("SCREEN", "EnableFade"), ("SCREEN", "LightUpKey"), ("FPS", "LightTime")):
            self.assertNotIn(key, run.config, run.describe())


if __name__ == "__main__":
    unittest.main()
