"""The program's life on SDL's dummy driver, scripted on the controlled
clock: start-up, the lit and dark states, the light-up key, every way out
and what each leaves in the device trace and the configuration file."""

import os
import re
import signal
import unittest
import emulation

from abuse_support import run_in
from vorla_e2e import (BANNER, DARK_QUIT_TRACE, KEY_CALL, KEY_CAMERA, KEY_HANG, KEY_OK, QUIT_TRACE,
                       SOURCE_DIR, START_TRACE, Geometry, Script, Started, fade_in_trace,
                       fade_out_trace,
                       fresh_workdir, read_config, run_program, write_config)

SDL_APPMOUSEFOCUS, SDL_APPINPUTFOCUS, SDL_APPACTIVE = 1, 2, 4


class StartAndQuit(unittest.TestCase):
    def test_start_prints_the_banner_and_quit_restores_the_display(self):
        run = run_program("banner", Script().quit(500))
        self.assertEqual(1, run.returncode, run.describe())
        self.assertTrue(BANNER.fullmatch(run.stdout), repr(run.stdout))
        self.assertEqual(START_TRACE + QUIT_TRACE, run.trace)

    def test_quit_writes_the_clock_position_read_at_start(self):
        cases = [
            ("no file", None, ("0", "120")),
            ("stored", {("WDG_CLOCK", "X"): 0, ("WDG_CLOCK", "Y"): 150}, ("0", "150")),
            ("garbage", {("WDG_CLOCK", "X"): "left", ("WDG_CLOCK", "Y"): "high"}, ("0", "120")),
        ]
        for label, config, (x, y) in cases:
            with self.subTest(label):
                run = run_program("position-" + label.replace(" ", "-"), Script().quit(300),
                                  config=config)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual((x, y), (run.config.get(("WDG_CLOCK", "X")),
                                          run.config.get(("WDG_CLOCK", "Y"))))

    def test_other_settings_survive_the_quit(self):
        config = {("FPS", "LightTime"): 7, ("SCREEN", "LightUpKey"): KEY_CAMERA}
        run = run_program("keeps-settings", Script().quit(300), config=config)
        self.assertEqual("7", run.config.get(("FPS", "LightTime")))
        self.assertEqual(str(KEY_CAMERA), run.config.get(("SCREEN", "LightUpKey")))
        self.assertIn(("WDG_CLOCK", "Y"), run.config)

    def test_a_linked_configuration_file_stays_linked_and_its_target_is_saved(self):
        # config/config -> ../links/next (relative) -> <workdir>/files/vorla.ini
        for label, target_there in (("file there", True), ("file not there yet", False)):
            with self.subTest(label):
                workdir = fresh_workdir("linked-" + label.replace(" ", "-"))
                for sub in ("links", "files"):
                    os.makedirs(os.path.join(workdir, sub))
                target = os.path.join(workdir, "files", "vorla.ini")
                if target_there:
                    write_config(target, {("FPS", "LightTime"): 7})
                links = [(os.path.join(workdir, "config", "config"), "../links/next"),
                         (os.path.join(workdir, "links", "next"), target)]
                for link, to in links:
                    os.symlink(to, link)
                run = run_in(workdir, SOURCE_DIR, Script().quit(300))
                self.assertEqual(1, run.returncode, run.describe())
                for link, to in links:
                    self.assertEqual(to, os.readlink(link))
                values = read_config(target)
                self.assertEqual(("0", "120"), (values.get(("WDG_CLOCK", "X")),
                                                values.get(("WDG_CLOCK", "Y"))))
                self.assertEqual("7" if target_there else None, values.get(("FPS", "LightTime")))
                self.assertEqual(["vorla.ini"], os.listdir(os.path.dirname(target)))

    # Under an emulator the process's caught signals are the emulator's,
    # caught from its start: nothing tells when the program's own are in place.
    @unittest.skipIf(emulation.emulator(), "the emulator's handlers hide the program's")
    def test_sigterm_ends_a_real_time_run_in_order(self):
        started = Started("sigterm", shim=False)
        started.wait_for(lambda: started.handles_signal(signal.SIGTERM),
                         "signal handlers of SDL")
        started.wait_for_trace("backlight 100")
        started.process.send_signal(signal.SIGTERM)
        run = started.finish()
        self.assertEqual(1, run.returncode, run.describe())
        self.assertTrue(BANNER.fullmatch(run.stdout), repr(run.stdout))
        self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):])
        self.assertEqual(("0", "120"), (run.config.get(("WDG_CLOCK", "X")),
                                        run.config.get(("WDG_CLOCK", "Y"))))

    def test_start_up_failures_end_with_status_2_their_reason_and_the_display_restored(self):
        # A start that never showed the lock screen must not look like an
        # unlock (status 1) to whatever started it.
        cases = [
            ("no video", {"SDL_VIDEODRIVER": "nonexistent"}, "Failed initializing SDL Video.",
             r"\(SDL: .+\)"),
            ("no video mode", {"VORLA_SHIM_FAIL": "SDL_SetVideoMode"},
             "Failed setting video mode: 240x320 @ 32 bits",
             r"\(SDL: video mode refused by vorla_test_shim\)"),
            ("no ttf", {"VORLA_SHIM_FAIL": "TTF_Init"}, "Failed initializing TTF.",
             r"\(SDL: fonts refused by vorla_test_shim\)"),
        ]
        for label, env, message, sdl_text in cases:
            with self.subTest(label):
                run = run_program("critical-" + label.replace(" ", "-"), Script().quit(300),
                                  extra_env=env)
                self.assertEqual(2, run.returncode, run.describe())
                banner = BANNER.match(run.stdout)
                self.assertIsNotNone(banner, repr(run.stdout))
                self.assertEqual("\n CRITICAL ERROR: \n >> %s\n >> EXITING\n\n" % message,
                                 run.stdout[banner.end():])
                self.assertRegex(run.stderr, r"(?m)^vorla: not started: %s %s$" % (
                    re.escape(message), sdl_text))
                self.assertEqual(START_TRACE + QUIT_TRACE, run.trace)


def focus_loss_trace(brightness):
    """Losing the input focus ends the program at once, without the
    vibration or saving the clock, but with the display, the LCD sleep time
    and the backlight restored."""
    return ["screen on", "lcd-sleep 30", "backlight %d" % brightness, "backlight 100"]


class FocusLoss(unittest.TestCase):
    def test_only_losing_the_input_focus_ends_the_program(self):
        cases = [
            ("input focus lost", 0, SDL_APPINPUTFOCUS, True),
            ("mouse focus lost", 0, SDL_APPMOUSEFOCUS, False),
            ("hidden", 0, SDL_APPACTIVE, False),
            ("input and mouse focus lost", 0, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS, False),
            ("input focus gained", 1, SDL_APPINPUTFOCUS, False),
        ]
        for label, gain, state, ends in cases:
            with self.subTest(label):
                script = Script().focus(400, gain, state).mark(600, "after focus").quit(800)
                run = run_program("focus-" + label.replace(" ", "-"), script)
                self.assertEqual(1, run.returncode, run.describe())
                if ends:
                    self.assertEqual(START_TRACE + focus_loss_trace(100), run.trace)
                    self.assertNotIn(("WDG_CLOCK", "X"), run.config)
                else:
                    self.assertEqual(START_TRACE + ["mark after focus"] + QUIT_TRACE, run.trace)

    def test_once_the_lock_screen_is_shown_a_queued_regain_does_not_take_the_loss_back(self):
        script = (Script().focus(400, 0, SDL_APPINPUTFOCUS).focus(400, 1, SDL_APPINPUTFOCUS)
                  .mark(600, "after focus").quit(800))
        run = run_program("focus-lost-and-regained", script)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(START_TRACE + focus_loss_trace(100), run.trace)

    def test_losing_the_input_focus_while_dark_ends_the_program(self):
        script = Script().focus(7000, 0, SDL_APPINPUTFOCUS).quit(9000)
        run = run_program("focus-dark", script)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(START_TRACE + fade_out_trace() + focus_loss_trace(0), run.trace)
        self.assertNotIn(("WDG_CLOCK", "X"), run.config)


class LightAndDark(unittest.TestCase):
    def test_the_display_goes_dark_after_the_light_time(self):
        cases = [
            ("default five seconds", None, 5000),
            ("two seconds", {("FPS", "LightTime"): 2}, 2000),
            # Below one second the lights would go out right after every
            # wake: the default takes its place.
            ("zero falls back to five seconds", {("FPS", "LightTime"): 0}, 5000),
            ("negative falls back to five seconds", {("FPS", "LightTime"): -30}, 5000),
        ]
        for label, config, light_ms in cases:
            with self.subTest(label):
                script = (Script().mark(light_ms - 100, "lit").mark(light_ms + 1000, "dark")
                          .quit(light_ms + 2000))
                run = run_program("dark-" + label.replace(" ", "-"), script, config=config)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(START_TRACE + ["mark lit"] + fade_out_trace() + ["mark dark"]
                                 + DARK_QUIT_TRACE, run.trace)

    def test_a_huge_light_time_does_not_overflow_into_a_dark_display(self):
        # 2147483647 seconds in milliseconds is far beyond an int: counted in
        # an int it would wrap negative and put the lights out at once.
        script = Script().mark(120000, "still lit").quit(120100)
        run = run_program("dark-huge-light-time", script,
                          config={("FPS", "LightTime"): 2147483647})
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(START_TRACE + ["mark still lit"] + QUIT_TRACE, run.trace)

    def test_only_the_light_up_key_wakes_the_dark_display(self):
        cases = [
            ("OK by default", None, KEY_CALL, KEY_OK),
            ("camera chosen", {("SCREEN", "LightUpKey"): KEY_CAMERA}, KEY_OK, KEY_CAMERA),
        ]
        for label, config, other_key, light_up_key in cases:
            with self.subTest(label):
                script = (Script()
                          .key_down(6000, other_key).key_up(6050, other_key)
                          .touch_down(6500, 120, 160).touch_up(6550, 120, 160)
                          .key_up(6700, light_up_key)
                          .mark(7000, "still dark")
                          .key_down(8000, light_up_key).key_up(8050, light_up_key)
                          .mark(8600, "woken")
                          .quit(9000))
                run = run_program("wake-" + label.replace(" ", "-"), script, config=config)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(START_TRACE + fade_out_trace()
                                 + ["keylight off", "screen off", "mark still dark"]
                                 + fade_in_trace() + ["mark woken"] + QUIT_TRACE, run.trace)

    def test_woken_display_goes_dark_again_after_the_light_time(self):
        script = (Script().key_down(6000, KEY_OK).mark(10900, "lit again")
                  .mark(12000, "dark again").quit(12500))
        run = run_program("dark-again", script)
        self.assertEqual(START_TRACE + fade_out_trace() + fade_in_trace() + ["mark lit again"]
                         + fade_out_trace() + ["mark dark again"] + DARK_QUIT_TRACE, run.trace)

    def test_activity_keeps_the_display_lit(self):
        def every_3s(add):
            script = Script()
            for ms in (3000, 6000, 9000):
                add(script, ms)
            return script.mark(11000, "end").quit(11100)

        # A point of the clock at its default place (0, 120).
        geometry = Geometry()
        clock = (geometry.clock_w // 2, 120 + 20)

        # The clock is as wide as the screen: it moves up and down only, and
        # a push sideways moves nothing.
        def drag_clock(script, ms, chatter=False, moves=((0, 5), (0, 5))):
            if chatter:  # lifted and landing again 10 ms later
                script.touch_down(ms - 40, *clock).touch_up(ms - 10, *clock)
            script.drag(ms, clock[0], clock[1], list(moves))

        # A touch keeps the screen lit only once it is accepted: not a touch
        # of bare wallpaper, a motion of no touch, nor a chattering contact.
        cases = [
            ("light-up key release", True, lambda s, ms: s.key_up(ms, KEY_OK)),
            ("drag of the clock", True, drag_clock),
            ("sideways push of the clock", False,
             lambda s, ms: drag_clock(s, ms, moves=((5, 0), (5, 0)))),
            ("chattering drag of the clock", False, lambda s, ms: drag_clock(s, ms, True)),
            ("touch of the wallpaper", False,
             lambda s, ms: s.touch_down(ms, 200, 60).touch_up(ms + 30, 200, 60)),
            ("motion of no touch", False, lambda s, ms: s.motion(ms, 200, 60, 1, 1)),
            ("light-up key press", False, lambda s, ms: s.key_down(ms, KEY_OK)),
            ("other key release", False, lambda s, ms: s.key_up(ms, KEY_HANG)),
        ]
        for label, keeps_lit, add in cases:
            with self.subTest(label):
                run = run_program("activity-" + label.replace(" ", "-"), every_3s(add))
                self.assertEqual(1, run.returncode, run.describe())
                went_dark = "lcd-sleep 0" in run.trace[:run.trace.index("mark end")]
                self.assertEqual(not keeps_lit, went_dark, run.describe())

    def test_quit_while_dark_ends_at_once(self):
        run = run_program("quit-dark", Script().quit(8000).mark(8100, "too late"))
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(START_TRACE + fade_out_trace() + DARK_QUIT_TRACE, run.trace)


if __name__ == "__main__":
    unittest.main()
