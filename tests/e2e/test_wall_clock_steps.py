"""The wall clock stepped back or forward while the program runs (a time sync
at boot, `date -s`): the light time, the frame cap and every wait go on as if
nothing happened, a quit signal still ends the program at once, and the lock
screen's clock shows the new wall time."""

import calendar
import signal
import time
import unittest

from vorla_e2e import (DARK_QUIT_TRACE, FAKE_TIME, QUIT_TRACE, START_TRACE, Difference, Script, Started,
                       fade_out_trace, load_image, run_program, screenshot_differs)

YEAR_S = 365 * 24 * 3600
STEPS = [("30 s back", -30), ("a year back", -YEAR_S), ("30 s forward", 30),
         ("a year forward", YEAR_S)]
# The program's own clock at the step, and marks on either side of the
# moment the display goes dark with the default light time of 5 s (the fade
# and the pause after it take 700 ms).
STEP_MS = 1000
STILL_LIT_MS = 4500
DARK_BY_MS = 6500
# How long a program may take, in real time, to go dark with a light time of
# one second, and to end on a quit signal.
REAL_TIME_GUARD_S = 10


def epoch_of(wall_clock):
    return calendar.timegm(time.strptime(wall_clock, "%Y-%m-%d %H:%M:%S"))


def name_of(label):
    return label.replace(" ", "-")


def clock_shot(name, step_s=None, wall_clock=None):
    """The screen 4.5 s into a run that starts at wall_clock (the scripted
    runs' time by default) and steps the wall clock by step_s at STEP_MS."""
    script = Script()
    if step_s is not None:
        script.add(STEP_MS, "wallclock %d" % step_s)
    script.shot(4500, "%s/clock.bmp" % Script.WORKDIR)
    extra = {"VORLA_FAKE_TIME": str(wall_clock)} if wall_clock is not None else None
    return run_program(name, script, extra_env=extra).path("clock.bmp")


class WallClockSteps(unittest.TestCase):
    def test_the_display_goes_dark_after_the_light_time_whatever_the_step(self):
        for label, seconds in STEPS:
            with self.subTest(label):
                script = (Script().add(STEP_MS, "wallclock %d" % seconds)
                          .mark(STILL_LIT_MS, "still lit").mark(DARK_BY_MS, "dark by now"))
                run = run_program("dark-" + name_of(label), script)
                self.assertEqual(1, run.returncode, run.describe())
                lit = run.trace.index("mark still lit")
                dark = run.trace.index("mark dark by now")
                self.assertEqual(START_TRACE, run.trace[:lit], run.describe())
                self.assertEqual(fade_out_trace(), run.trace[lit + 1:dark], run.describe())
                self.assertEqual(DARK_QUIT_TRACE, run.trace[dark + 1:], run.describe())

    def test_the_clock_shows_the_stepped_wall_time(self):
        # Each step is compared with a run that starts at the stepped time:
        # one hour back changes the time line, a year back (one day later in
        # the month, the same time of day) the date line.
        for label, seconds in [("an hour back", -3600), ("a year back", -YEAR_S)]:
            with self.subTest(label):
                stepped = clock_shot("shown-" + name_of(label), step_s=seconds)
                started_there = clock_shot("shown-from-" + name_of(label),
                                           wall_clock=epoch_of(FAKE_TIME) + seconds)
                unstepped = clock_shot("shown-unstepped-" + name_of(label))
                same = Difference(load_image(stepped), load_image(started_there), 0)
                self.assertEqual(0, same.differing, str(same))
                screenshot_differs(self, stepped, unstepped)

    def test_a_step_back_leaves_no_long_sleep_in_real_time(self):
        # With a light time of one second the display goes dark soon after
        # the step, and a quit signal then ends the program in order.
        for label, seconds in STEPS[:2]:
            with self.subTest(label):
                started = Started("real-" + name_of(label), config={("FPS", "LightTime"): 1},
                                  script=Script().add(300, "wallclock %d" % seconds))
                started.wait_for(lambda: started.trace.count("screen off") >= 2,
                                 "the display going dark", guard_s=REAL_TIME_GUARD_S)
                started.process.send_signal(signal.SIGTERM)
                run = started.finish(guard_s=REAL_TIME_GUARD_S)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(DARK_QUIT_TRACE, run.trace[-len(DARK_QUIT_TRACE):],
                                 run.describe())

    def test_a_quit_signal_after_a_step_back_ends_the_lit_program_at_once(self):
        for label, seconds in STEPS[:2]:
            with self.subTest(label):
                started = Started("signal-" + name_of(label),
                                  script=Script().add(300, "wallclock %d" % seconds))
                started.wait_for_trace("backlight 100")
                time.sleep(1)  # past the step
                started.process.send_signal(signal.SIGTERM)
                run = started.finish(guard_s=REAL_TIME_GUARD_S)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):], run.describe())


if __name__ == "__main__":
    unittest.main()
