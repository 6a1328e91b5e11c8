"""The program when its signal watcher thread cannot start, as on a small
system or under a tight limit of the address space (the shim refuses every
thread start: VORLA_SHIM_FAIL=pthread_create): it runs on, in one thread,
and each quit signal still takes the orderly way out at once from every
state (lit, dark, settings page, number keyboard, key capture); a crash
signal still makes the last-gasp restore."""

import os
import resource
import signal
import unittest

from test_quit_signals import (AT_ONCE_GUARD_S, SAVED_BY_THE_VISIT, in_key_capture,
                               in_number_keyboard, on_page, settings_script, wait_until_dark,
                               wait_until_lit)
from vorla_e2e import (BANNER, DARK_QUIT_TRACE, LAST_GASP_TRACE, QUIT_SIGNALS, QUIT_TRACE, Page,
                       Started)

NO_THREADS = {"VORLA_SHIM_FAIL": "pthread_create"}


def threads(started):
    return len(os.listdir("/proc/%d/task" % started.process.pid))


def threads_with_the_watcher():
    """The threads of a program whose watcher started (under a cross
    build's emulator the emulator's own are among them)."""
    started = Started("with-watcher")
    try:
        wait_until_lit(started)
        return threads(started)
    finally:
        started.stop()


def wait_until_ready(started):
    started.wait_for_trace("mark ready")


class WithoutTheWatcher(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.threads = threads_with_the_watcher() - 1

    def assert_no_watcher(self, started):
        self.assertEqual(self.threads, threads(started), "the watcher did not start")

    def start(self, name, wait, **kwargs):
        started = Started(name, extra_env=NO_THREADS, **kwargs)
        self.addCleanup(started.stop)
        wait(started)
        self.assert_no_watcher(started)
        return started

    def assert_orderly_end(self, run, quit_trace=QUIT_TRACE):
        self.assertEqual(1, run.returncode, run.describe())
        self.assertTrue(BANNER.match(run.stdout), repr(run.stdout))
        self.assertEqual(quit_trace, run.trace[-len(quit_trace):], run.describe())
        self.assertIn(("WDG_CLOCK", "X"), run.config, run.describe())

    # The programs of a table run side by side.
    def test_each_quit_signal_ends_it_in_order_lit_and_dark(self):
        cases = [("lit", 60, wait_until_lit, QUIT_TRACE),
                 ("dark", 1, wait_until_dark, DARK_QUIT_TRACE)]
        started = {(state, signum): Started("no-watcher-%s-%s" % (state, signum.name),
                                            config={("FPS", "LightTime"): light_time},
                                            extra_env=NO_THREADS)
                   for state, light_time, _, _ in cases for signum in QUIT_SIGNALS}
        for program in started.values():
            self.addCleanup(program.stop)
        for state, _, wait, trace in cases:
            for signum in QUIT_SIGNALS:
                with self.subTest(state, signal=signum.name):
                    program = started[(state, signum)]
                    wait(program)
                    self.assert_no_watcher(program)
                    program.process.send_signal(signum)
                    self.assert_orderly_end(program.finish(guard_s=AT_ONCE_GUARD_S), trace)

    @unittest.skipUnless(Page().ready, "the theme or the default font is not there")
    def test_a_quit_signal_saves_the_settings_page_then_ends_at_once(self):
        for label, then in (("page", on_page), ("number keyboard", in_number_keyboard),
                            ("key capture", in_key_capture)):
            with self.subTest(label):
                started = self.start("no-watcher-" + label.replace(" ", "-"), wait_until_ready,
                                     script=settings_script(then))
                started.process.send_signal(signal.SIGTERM)
                run = started.finish(guard_s=AT_ONCE_GUARD_S)
                self.assert_orderly_end(run)
                self.assertEqual(SAVED_BY_THE_VISIT,
                                 {key: run.config.get(key) for key in SAVED_BY_THE_VISIT},
                                 run.describe())

    def test_a_crash_signal_still_restores(self):
        core_limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (0, core_limit[1]))  # no core file
        try:
            started = self.start("no-watcher-crash", wait_until_dark,
                                 config={("FPS", "LightTime"): 1})
        finally:
            resource.setrlimit(resource.RLIMIT_CORE, core_limit)
        started.process.send_signal(signal.SIGSEGV)
        run = started.finish()
        self.assertEqual(-signal.SIGSEGV, run.returncode, run.describe())
        self.assertEqual(LAST_GASP_TRACE, run.trace[-len(LAST_GASP_TRACE):], run.describe())


if __name__ == "__main__":
    unittest.main()
