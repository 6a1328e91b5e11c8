"""The preload shim that the whole-program tests stand on: its script
language, its wall clock and its frame statistics, seen through the real
program."""

import calendar
import time
import unittest

from vorla_e2e import (DARK_QUIT_TRACE, FAKE_TIME, QUIT_TRACE, SCREEN_H, SCREEN_W,
                       START_TRACE,
                       Difference, Script, fade_out_trace, load_image, read_lines, run_program,
                       screenshot_differs)

def raw_script(lines):
    script = Script()
    script.lines = list(lines)
    return script


class ScriptLanguage(unittest.TestCase):
    def test_a_bad_script_stops_the_program_with_its_line(self):
        cases = [
            ("no time", ["quit"], 1),
            ("time not a number", ["at 1000 quit", "at soon quit"], 2),
            ("negative time", ["at -5 quit"], 1),
            ("unknown command", ["# comment", "", "at 10 jump 1 2"], 3),
            ("missing argument", ["at 10 down 5"], 1),
            ("extra argument", ["at 10 keydown 13 14"], 1),
            ("argument not a number", ["at 10 motion 1 2 three 4"], 1),
            ("shot without a file", ["at 10 shot"], 1),
        ]
        for label, lines, bad_line in cases:
            with self.subTest(label):
                run = run_program("script-" + label.replace(" ", "-"), raw_script(lines))
                self.assertEqual(99, run.returncode, run.describe())
                self.assertEqual("", run.stdout, "the program must not have started")
                self.assertIn("script:%d: " % bad_line, run.stderr)

    def test_after_counts_from_the_line_before(self):
        # Dark at 5004 ms: the fade, then the half-second pause before the
        # last "screen off"; 4000 + 1300 falls in that pause.
        script = raw_script(["at 4000 mark before", "after 1300 mark after  # 5300",
                             "after 1000 quit"])
        run = run_program("script-after", script)
        self.assertEqual(1, run.returncode, run.describe())
        dark = fade_out_trace()
        self.assertEqual(START_TRACE + ["mark before"] + dark[:-1] + ["mark after"] + dark[-1:]
                         + DARK_QUIT_TRACE, run.trace)

    def test_key_presses_and_releases_at_once(self):
        script = raw_script(["at 6000 key 13", "at 7000 mark woken", "at 7100 quit"])
        run = run_program("script-key", script)
        self.assertEqual(1, run.returncode, run.describe())
        woken = run.trace.index("mark woken")
        self.assertEqual(["lcd-sleep 30", "backlight 100"], run.trace[woken - 2:woken])


class WallClockAndStatistics(unittest.TestCase):
    def test_the_chosen_time_is_what_the_clock_shows(self):
        epoch = calendar.timegm(time.strptime(FAKE_TIME, "%Y-%m-%d %H:%M:%S"))
        cases = [
            ("text", FAKE_TIME),
            ("seconds", str(epoch)),
            ("other minute", str(epoch + 60)),
        ]
        shots = {}
        for label, wall_clock in cases:
            script = raw_script(["at 1000 shot %s/clock.bmp" % Script.WORKDIR, "at 1100 quit"])
            run = run_program("clock-" + label.replace(" ", "-"), script,
                              extra_env={"VORLA_FAKE_TIME": wall_clock})
            self.assertEqual(1, run.returncode, run.describe())
            shots[label] = run.path("clock.bmp")
        same = Difference(load_image(shots["text"]), load_image(shots["seconds"]), 0)
        self.assertEqual(0, same.differing)
        screenshot_differs(self, shots["text"], shots["other minute"])

    def test_statistics_count_the_frames_and_the_time(self):
        cases = [
            ("default cap", None, 2000),
            ("ten per second", {("FPS", "ScreenMaxFPS"): 10}, 2000),
        ]
        for label, config, end_ms in cases:
            with self.subTest(label):
                run = run_program("stats-" + label.replace(" ", "-"), Script().quit(end_ms),
                                  config=config)
                self.assertEqual(START_TRACE + QUIT_TRACE, run.trace)
                stats = dict(line.split() for line in read_lines(run.path("shim.stats")))
                frame_ms = 1000 // int((config or {}).get(("FPS", "ScreenMaxFPS"), 55))
                ticks, frames = int(stats["ticks"]), int(stats["frames"])
                # A still screen shows the start-up frame and no other, on
                # either library (one that shows pushes late shows the
                # widgets pushed at start-up at a pump of its queue): the
                # loop sleeps until the quit; the quit's 50 ms vibration is
                # the only other wait.
                self.assertGreaterEqual(ticks, end_ms)
                self.assertLess(ticks, end_ms + frame_ms + 100)
                self.assertEqual(1, frames)
                self.assertEqual(ticks, int(stats["waited"]))
                # The record of pushes has each flip once, as the whole
                # screen, though SDL_Flip ends in SDL's other push functions.
                flips = [(p.x, p.y, p.w, p.h) for p in run.pushes if p.kind == "flip"]
                self.assertEqual([(0, 0, SCREEN_W, SCREEN_H)] * frames, flips)


if __name__ == "__main__":
    unittest.main()
