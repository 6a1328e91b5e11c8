"""Signals sent to the real program, in real time: each quit signal (SIGTERM,
SIGINT, SIGHUP, SIGQUIT) takes the orderly way out from every state of the
program (lit, dark, settings page, number keyboard, key capture): display,
LCD sleep time and backlight restored, the clock's position saved, exit
status 1. On the settings page the values of the visit are saved too, as
closing the page would save them. Every other signal of the system's range
but SIGKILL and SIGSTOP (SIGPIPE, SIGUSR1, SIGPWR, the real-time signals ...)
does nothing, and a standard output that is a broken pipe does not stop the
orderly way out. A crash signal (SIGSEGV and the others that end a process)
makes the last-gasp restore and still ends the process by that signal;
SIGTSTP, SIGTTIN and SIGTTOU do not stop it.

The crash tests keep core files out of the tree (no core dumps for the
programs they start). In the sanitizer build the program's own crash handler
takes the place of the sanitizers' (installed after theirs, which allow it)."""

import os
import resource
import signal
import subprocess
import time
import unittest

import emulation

from vorla_e2e import (BANNER, CRASH_SIGNALS, DARK_QUIT_TRACE, ENABLE_FADE, HANG_GUARD_S,
                       IGNORED_SIGNALS, KEY_OK, LAST_GASP_TRACE, LIGHT_TIME, LIGHT_UP_KEY, PROGRAM,
                       QUIT_SIGNALS, QUIT_TRACE, START_TRACE, SOURCE_DIR, Geometry, Page, Script,
                       Started, fresh_workdir, fade_in_trace, needs_theme, open_settings,
                       program_env, read_lines, saved_settings, scroll_to_end, signal_name, tap)

STOP_SIGNALS = [signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU]
# How long a program that takes a quit signal at once may take to end.
AT_ONCE_GUARD_S = 10
# What a visit of the settings page saves: the fade switched off by the
# visit, the others as they were.
SAVED_BY_THE_VISIT = saved_settings({("SCREEN", "EnableFade"): False})


# Under a cross build's emulator (qemu-user) the signals sent reach the
# emulator, which keeps some of the host's real-time signals for itself and
# hands the others on under other numbers: there only the standard ones are
# sent from outside (the unit tests raise every signal inside the program).
SENT_IGNORED_SIGNALS = [signum for signum in IGNORED_SIGNALS
                        if signum < signal.SIGRTMIN or not emulation.emulator()]


def started_lit(name, **kwargs):
    started = Started(name, **kwargs)
    wait_until_lit(started)
    return started


def wait_until_lit(started):
    # The backlight is set before main, the signal table at its start.
    started.wait_for_trace("backlight 100")
    started.wait_for(lambda: started.handles_signal(signal.SIGTERM), "signal handlers")


def settings_script(then):
    """Opens the settings page and switches the brightness fade off, then
    does `then(script, page, ms)`, which returns the time of its last step;
    marks 'ready' after it."""
    page = Page()
    script = Script()
    ms = open_settings(script, page, 300)
    tap(script, ms + 200, page.row_centre(ENABLE_FADE))
    ms = then(script, page, ms + 600)
    return script.mark(ms + 800, "ready")


def on_page(script, page, ms):
    return ms


def in_number_keyboard(script, page, ms):
    tap(script, ms + 200, page.row_centre(LIGHT_TIME))
    return ms + 1500


def in_key_capture(script, page, ms):
    ms = scroll_to_end(script, page, ms + 200)
    tap(script, ms, page.row_centre(LIGHT_UP_KEY, page.end_scroll))
    return ms + 200


class QuitSignals(unittest.TestCase):
    def assert_orderly_end(self, run, quit_trace=QUIT_TRACE):
        self.assertEqual(1, run.returncode, run.describe())
        self.assertTrue(BANNER.match(run.stdout), repr(run.stdout))
        self.assertEqual(quit_trace, run.trace[-len(quit_trace):], run.describe())
        self.assertIn(("WDG_CLOCK", "X"), run.config, run.describe())
        self.assertIn(("WDG_CLOCK", "Y"), run.config, run.describe())

    def test_each_quit_signal_ends_the_lit_program_in_order(self):
        for signum in QUIT_SIGNALS:
            with self.subTest(signum.name):
                started = started_lit("lit-" + signum.name)
                started.process.send_signal(signum)
                self.assert_orderly_end(started.finish())

    def test_each_quit_signal_ends_the_dark_program_in_order(self):
        for signum in QUIT_SIGNALS:
            with self.subTest(signum.name):
                started = Started("dark-" + signum.name, config={("FPS", "LightTime"): 1})
                started.wait_for_trace("lcd-sleep 0")
                started.wait_for_trace("screen off", count=2)
                started.process.send_signal(signum)
                self.assert_orderly_end(started.finish(), DARK_QUIT_TRACE)

    @unittest.skipUnless(Page().ready, "the theme or the default font is not there")
    def test_a_quit_signal_saves_the_settings_page_then_ends_at_once(self):
        cases = [("page", on_page), ("number keyboard", in_number_keyboard),
                 ("key capture", in_key_capture)]
        for label, then in cases:
            for signum in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(label, signal=signum.name):
                    started = Started("%s-%s" % (label.replace(" ", "-"), signum.name),
                                      script=settings_script(then))
                    started.wait_for_trace("mark ready")
                    started.process.send_signal(signum)
                    # A loop that missed the signal would sleep on until input
                    # that never comes: it is stopped as hung. The bound is
                    # generous for a sanitizer build on a busy machine.
                    run = started.finish(guard_s=AT_ONCE_GUARD_S)
                    self.assert_orderly_end(run)
                    self.assertEqual(SAVED_BY_THE_VISIT,
                                     {key: run.config.get(key) for key in SAVED_BY_THE_VISIT},
                                     run.describe())

    def test_every_ignored_signal_leaves_the_program_running_lit_and_dark(self):
        # Lit for a minute, or dark after a second.
        for state, light_time, wait in (("lit", 60, wait_until_lit), ("dark", 1, wait_until_dark)):
            with self.subTest(state):
                started = Started("ignored-" + state, config={("FPS", "LightTime"): light_time})
                self.addCleanup(started.stop)
                wait(started)
                before = started.trace
                for signum in SENT_IGNORED_SIGNALS:
                    started.process.send_signal(signum)
                    if not started.running():
                        self.fail("ended by %s:\n%s" % (signal_name(signum),
                                                         started.finish().describe()))
                time.sleep(0.5)
                if not started.running():
                    self.fail(started.finish().describe())
                self.assertEqual(before, started.trace, "nothing done")
                started.process.send_signal(signal.SIGTERM)
                self.assert_orderly_end(started.finish(),
                                        QUIT_TRACE if state == "lit" else DARK_QUIT_TRACE)

    def test_a_broken_standard_output_does_not_stop_the_way_out(self):
        workdir = fresh_workdir("broken-stdout")
        env = program_env(workdir, real_clock=True)
        argv, env = emulation.command(PROGRAM, env)
        process = subprocess.Popen(argv, cwd=SOURCE_DIR, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        process.stdout.close()  # no reader: every write to it is a broken pipe
        deadline = time.monotonic() + HANG_GUARD_S
        trace_path = os.path.join(workdir, "device.trace")
        while "backlight 100" not in read_lines(trace_path) and time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(1, process.wait(timeout=HANG_GUARD_S))
        trace = read_lines(trace_path)
        self.assertEqual(QUIT_TRACE, [l if not l.startswith("vibrate") else "vibrate 50"
                                      for l in trace[-len(QUIT_TRACE):]], trace)


def wait_until_dark(started):
    started.wait_for_trace("lcd-sleep 0")
    started.wait_for_trace("screen off", count=2)


def process_state(pid):
    """The kernel's one-letter state of a process: "T" while stopped."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class CrashSignals(unittest.TestCase):
    def setUp(self):
        # Inherited by the programs started here: a crash leaves no core file.
        self.core_limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (0, self.core_limit[1]))

    def tearDown(self):
        resource.setrlimit(resource.RLIMIT_CORE, self.core_limit)

    def assert_last_gasp(self, run, signum):
        self.assertEqual(-signum, run.returncode, "ended by %s\n%s" % (signum.name,
                                                                       run.describe()))
        self.assertEqual(LAST_GASP_TRACE, run.trace[-len(LAST_GASP_TRACE):], run.describe())
        self.assertNotIn("vibrate 50", run.trace, "no orderly way out")

    # The programs of a table run side by side: each spends most of its time
    # waiting for the lights to go out.
    def test_a_crash_signal_while_lit_restores_and_ends_the_program_by_it(self):
        # The mark comes from the first events SDL hands over: SDL is up, so
        # its parachute would be in place by then.
        started = {signum: Started("crash-lit-" + signum.name, script=Script().mark(200, "up"))
                   for signum in CRASH_SIGNALS}
        for program in started.values():
            self.addCleanup(program.stop)
        for signum, program in started.items():
            with self.subTest(signum.name):
                program.wait_for_trace("mark up")
                program.process.send_signal(signum)
                run = program.finish()
                self.assert_last_gasp(run, signum)
                self.assertEqual(START_TRACE + ["mark up"] + LAST_GASP_TRACE, run.trace)

    def test_a_crash_signal_while_dark_lights_the_phone_again(self):
        started = {signum: Started("crash-dark-" + signum.name, config={("FPS", "LightTime"): 1})
                   for signum in CRASH_SIGNALS}
        for program in started.values():
            self.addCleanup(program.stop)
        for signum, program in started.items():
            with self.subTest(signum.name):
                wait_until_dark(program)
                program.process.send_signal(signum)
                run = program.finish()
                self.assert_last_gasp(run, signum)
                self.assertEqual(["lcd-sleep 0", "backlight 0", "screen off"],
                                 run.trace[-len(LAST_GASP_TRACE) - 3:-len(LAST_GASP_TRACE)],
                                 "dark until the crash")


@needs_theme
class StopSignals(unittest.TestCase):
    def test_stop_signals_while_dark_leave_it_running_to_wake_and_unlock(self):
        # Lit, dark after a second; the OK key at 6 s wakes it, then the
        # arrow is dragged beyond its end. In a process group of its own
        # the program is not orphaned, where the kernel would drop the stop
        # signals itself.
        geometry = Geometry()
        travel = geometry.arrow_x_max - geometry.arrow_w - geometry.arrow_rest_x + 10
        x, y = geometry.arrow_centre()
        script = Script().key_down(6000, KEY_OK).key_up(6050, KEY_OK).mark(7000, "lit again")
        script.drag(7500, x, y, [(10, 0)] * (travel // 10 + 1), release=False)
        started = Started("stop-signals", script=script, own_group=True,
                          config={("FPS", "LightTime"): 1, ("WDG_UNLOCK", "StartupVisible"): True})
        self.addCleanup(started.stop)  # a stopped program would wait for ever
        wait_until_dark(started)
        for signum in STOP_SIGNALS:
            started.process.send_signal(signum)
        time.sleep(0.3)
        self.assertNotEqual("T", process_state(started.process.pid), "stopped")
        self.assertNotIn("mark lit again", started.trace, "the signals came while dark")
        run = started.finish()
        self.assertEqual(1, run.returncode, run.describe())
        lit_again = run.trace.index("mark lit again")
        self.assertEqual(fade_in_trace(), run.trace[lit_again - len(fade_in_trace()):lit_again])
        self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):], run.describe())


if __name__ == "__main__":
    unittest.main()
