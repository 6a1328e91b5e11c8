"""The settings page, its soft keyboard and its key capture left alone in the
real program, on the controlled clock: once the light time has passed
without a touch the page accepts, the page closes as its close button does,
with its save (a number half typed is dropped, the capture keeps the old
key), and the lock screen goes dark at once; the light-up key wakes it."""

import unittest

from vorla_e2e import (DEFAULTS, KEY_CALL, KEY_OK, LIGHT_TIME, LIGHT_UP_KEY, TAP_MS, Page,
                       Script, fade_in_trace, fade_out_trace, open_settings, run_program,
                       saved_settings, scroll_to_end, tap)

LIGHT_TIME_MS = DEFAULTS[("FPS", "LightTime")] * 1000
SHOW_TOP_PANEL = 0


def contains_run(whole, part):
    return any(whole[i:i + len(part)] == part for i in range(len(whole) - len(part) + 1))


@unittest.skipUnless(Page().ready, "the theme or the default font is not there")
class LeftAlone(unittest.TestCase):
    def leave_alone(self, script, last_release_ms, wake_key):
        """Marks the page still open just before the light time has passed
        since the last accepted touch, and the lock screen dark a while
        after; then wakes it with wake_key and quits."""
        script.mark(last_release_ms + LIGHT_TIME_MS - 100, "page open")
        script.mark(last_release_ms + LIGHT_TIME_MS + 3000, "dark")
        wake = last_release_ms + LIGHT_TIME_MS + 4000
        script.key_down(wake, wake_key).key_up(wake + 50, wake_key)
        script.mark(wake + 1000, "woken")
        script.quit(wake + 1500)

    def check_closed_dark_and_woken(self, run):
        trace = run.trace
        marks = [trace.index("mark " + m) for m in ("page open", "dark", "woken")]
        open_part, dark_part, woken_part = (trace[a:b] for a, b in zip([0] + marks, marks))
        self.assertNotIn("screen off", open_part, run.describe())
        self.assertTrue(contains_run(dark_part, fade_out_trace()), run.describe())
        self.assertTrue(contains_run(woken_part, fade_in_trace()), run.describe())

    def test_the_page_left_alone_closes_saves_and_the_screen_goes_dark(self):
        page = Page()
        script = Script()
        ms = open_settings(script, page, 300)
        tap(script, ms + 200, page.row_centre(SHOW_TOP_PANEL))
        self.leave_alone(script, ms + 200 + TAP_MS, KEY_OK)

        run = run_program("left-alone-page", script)
        self.assertEqual(1, run.returncode, run.describe())
        self.check_closed_dark_and_woken(run)
        expected = saved_settings({("WDG_INFO", "StartupVisible"): True})
        self.assertEqual(expected, {key: run.config.get(key) for key in expected},
                         run.describe())

    def test_a_number_left_half_typed_is_dropped(self):
        page = Page()
        script = Script()
        ms = open_settings(script, page, 300)
        tap(script, ms + 200, page.row_centre(LIGHT_TIME))
        keys_at = ms + 2200
        for i, point in enumerate([page.backspace(), page.digit(3)]):
            tap(script, keys_at + 200 * i, point)
        self.leave_alone(script, keys_at + 200 + TAP_MS, KEY_OK)

        run = run_program("left-alone-keyboard", script)
        self.assertEqual(1, run.returncode, run.describe())
        self.check_closed_dark_and_woken(run)
        self.assertEqual(saved_settings({}), {key: run.config.get(key)
                                              for key in saved_settings({})}, run.describe())

    def test_the_key_capture_left_alone_keeps_the_old_key(self):
        page = Page()
        script = Script()
        ms = open_settings(script, page, 300)
        ms = scroll_to_end(script, page, ms + 200)
        tap(script, ms, page.row_centre(LIGHT_UP_KEY, page.end_scroll))
        self.leave_alone(script, ms + TAP_MS, KEY_CALL)

        run = run_program("left-alone-capture", script,
                          config={("SCREEN", "LightUpKey"): KEY_CALL})
        self.assertEqual(1, run.returncode, run.describe())
        self.check_closed_dark_and_woken(run)
        expected = saved_settings({("SCREEN", "LightUpKey"): KEY_CALL})
        self.assertEqual(expected, {key: run.config.get(key) for key in expected},
                         run.describe())

    def test_touches_the_page_accepts_keep_it_open_and_chatter_does_not(self):
        # A finger's tap on a row every four seconds keeps the page open; a
        # contact that lifts within a few milliseconds, on the same row, taps
        # nothing and keeps nothing open.
        page = Page()
        cases = [
            ("finger taps", TAP_MS, True),
            ("chatter", 10, False),
        ]
        for label, held_ms, keeps_open in cases:
            with self.subTest(label):
                script = Script()
                ms = open_settings(script, page, 300)
                x, y = page.row_centre(SHOW_TOP_PANEL)
                for i in range(4):
                    at = ms + 200 + 4000 * i
                    script.touch_down(at, x, y).touch_up(at + held_ms, x, y)
                last = ms + 200 + 4000 * 3 + held_ms
                script.mark(last + 100, "checked")
                script.mark(last + LIGHT_TIME_MS + 3000, "dark")
                script.quit(last + LIGHT_TIME_MS + 3500)

                run = run_program("left-alone-" + label.replace(" ", "-"), script)
                self.assertEqual(1, run.returncode, run.describe())
                before = run.trace[:run.trace.index("mark checked")]
                self.assertEqual(keeps_open, "screen off" not in before, run.describe())
                # Four finger taps switch the row four times: back as it was.
                self.assertEqual(saved_settings({}), {key: run.config.get(key)
                                                      for key in saved_settings({})},
                                 run.describe())
                vibrations = [line for line in before if line.startswith("vibrate")]
                # The settings button's pulse, and one for each finger tap.
                self.assertEqual(1 + (4 if keeps_open else 0), len(vibrations), run.describe())


if __name__ == "__main__":
    unittest.main()
