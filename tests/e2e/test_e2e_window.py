"""The program in a real window of a virtual X server, driven with the
pointer and keys through xdotool, in real time: what the window shows, the
unlock, an early release, and waking from dark."""

import signal
import unittest

import emulation

from vorla_e2e import (BOTH_PANELS_SHOWN, TAP_MS, DARK_QUIT_TRACE, ENABLE_FADE, INFO_MIN_VISIBLE,
                       LIGHT_TIME, LIGHT_UP_KEY, PPOLL_SYSCALL, QUIT_TRACE, SLIDER_MIN_VISIBLE,
                       START_TRACE, Geometry, Page, Started, VirtualDisplay, fade_in_trace,
                       fade_out_trace, needs_theme, wait_for_screen)


@unittest.skipUnless(VirtualDisplay.available(), "needs Xvfb, xdotool and ImageMagick's import")
# Under qemu-user the window stays black in Xvfb's screenshots: the window
# tests run in the host's builds only.
@unittest.skipIf(emulation.emulator(), "the window is not drawn under emulation")
@unittest.skipUnless(PPOLL_SYSCALL, "needs the number of ppoll on this machine")
@needs_theme
class Window(unittest.TestCase):
    def setUp(self):
        self.geometry = Geometry()
        self.display = VirtualDisplay()
        self.addCleanup(self.display.close)

    def start(self, name, config=None):
        started = Started(name, config=config, videodriver="x11",
                          extra_env=self.display.program_env())
        self.addCleanup(started.stop)
        started.wait_for(self.display.window_shown, "window")
        return started

    def end_with_sigterm(self, started):
        started.process.send_signal(signal.SIGTERM)
        run = started.finish()
        self.assertEqual(1, run.returncode, run.describe())
        return run

    def show_slider(self):
        g = self.geometry
        self.display.drag(g.slider_x + g.slider_w // 2, g.slider_hidden_y + SLIDER_MIN_VISIBLE // 2,
                          [(0, -10)] * (g.slider_h // 10 + 1))

    def test_the_window_shows_the_lock_screen(self):
        cases = [("hidden", None), ("shown", BOTH_PANELS_SHOWN)]
        for name, config in cases:
            with self.subTest(name):
                started = self.start("window-" + name, config=config)
                wait_for_screen(self, started, self.display, name)
                self.end_with_sigterm(started)

    def test_dragging_the_arrow_to_the_end_unlocks_and_saves_the_clock(self):
        g = self.geometry
        started = self.start("window-unlock")
        wait_for_screen(self, started, self.display, "hidden")
        self.display.drag(g.clock_w // 2, 120 + g.clock_h // 2, [(0, -10)] * 5)
        self.show_slider()
        x, y = g.arrow_centre()
        travel = g.arrow_x_max - g.arrow_w - g.arrow_rest_x
        self.display.drag(x, y, [(10, 0)] * (travel // 10 + 2), release=False)
        run = started.finish()
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(START_TRACE + ["vibrate 50"] + QUIT_TRACE, run.trace)
        self.assertEqual(("0", str(max(120 - 50, INFO_MIN_VISIBLE))),
                         (run.config.get(("WDG_CLOCK", "X")), run.config.get(("WDG_CLOCK", "Y"))))

    def test_an_arrow_released_early_returns_and_the_program_runs_on(self):
        g = self.geometry
        started = self.start("window-release", config=BOTH_PANELS_SHOWN)
        wait_for_screen(self, started, self.display, "shown")
        x, y = g.arrow_centre()
        self.display.drag(x, y, [(10, 0)] * 8, release=False)
        wait_for_screen(self, started, self.display, "arrow_mid_drag")
        self.display.xdotool("mouseup", 1)
        wait_for_screen(self, started, self.display, "shown")
        self.assertTrue(started.running())
        run = self.end_with_sigterm(started)
        self.assertEqual(START_TRACE + ["vibrate 50"] + QUIT_TRACE, run.trace)

    def tap(self, started, point):
        started.wait_until_idle()
        self.display.point_at(*point)
        self.display.xdotool("mousedown", 1, "sleep", TAP_MS / 1000, "mouseup", 1)

    def test_a_settings_visit_shows_each_page_in_the_window(self):
        # The page slides in, the list is redrawn row by row, the soft
        # keyboard slides in and types, the list glides, the key capture
        # waits: each must be on the display when the program sleeps.
        page = Page()
        started = self.start("window-settings")
        x, y = page.panel_strip
        started.wait_until_idle()
        self.display.drag(x, y, [(0, 20)] * ((page.panel_drop + 19) // 20))
        self.tap(started, page.settings_button)
        wait_for_screen(self, started, self.display, "settings_top")
        self.tap(started, page.row_centre(ENABLE_FADE))
        self.tap(started, page.row_centre(LIGHT_TIME))
        for point in (page.backspace(), page.digit(1), page.digit(2)):
            self.tap(started, point)
        wait_for_screen(self, started, self.display, "settings_keyboard")
        self.tap(started, page.enter())
        x, y = page.row_centre(1)
        started.wait_until_idle()
        self.display.drag(x, y, [(0, -1)] * 3 + [(0, -20)] * 5)
        wait_for_screen(self, started, self.display, "settings_end")
        self.tap(started, page.row_centre(LIGHT_UP_KEY, page.end_scroll))
        wait_for_screen(self, started, self.display, "settings_capture")
        self.end_with_sigterm(started)

    def test_the_light_up_key_wakes_the_dark_window(self):
        started = self.start("window-wake", config={("FPS", "LightTime"): 2})
        self.display.point_at(120, 100)
        dark_trace = START_TRACE + fade_out_trace()
        started.wait_for(lambda: started.trace[:len(dark_trace)] == dark_trace
                         and len(started.trace) >= len(dark_trace), "the display going dark")
        self.display.key("space")
        started.wait_for_trace("keylight off", count=2)
        self.display.key("Return")
        started.wait_for_trace("lcd-sleep 30")
        wait_for_screen(self, started, self.display, "hidden")
        run = self.end_with_sigterm(started)
        woken = dark_trace + ["keylight off", "screen off"] + fade_in_trace()
        self.assertEqual(woken, run.trace[:len(woken)])
        # After the quit the light time may have darkened the display again.
        self.assertIn(run.trace[len(woken):], (QUIT_TRACE, fade_out_trace() + DARK_QUIT_TRACE))

    def test_sigterm_ends_the_dark_window_in_order(self):
        # Dark, the program sleeps on the X connection; the signal ends that
        # sleep and takes the orderly way out.
        started = self.start("window-dark-sigterm", config={("FPS", "LightTime"): 1})
        self.display.point_at(120, 100)
        dark_trace = START_TRACE + fade_out_trace()
        started.wait_for(lambda: started.trace == dark_trace, "the display going dark")
        run = self.end_with_sigterm(started)
        self.assertEqual(dark_trace + DARK_QUIT_TRACE, run.trace)


if __name__ == "__main__":
    unittest.main()
