"""A second crash signal while the first one's restore is under way, in
real time, in every state of the program (lit, fading, dark, settings page,
number keyboard, key capture): the shim holds the restore at its first write
(VORLA_SHIM_HOLD_RESTORE) until the second signal, which no thread of the
program blocks, has reached the crash handler in another thread. The restore
then completes once, and the process ends by the first signal. Before the
first signal no thread blocks a synchronous signal, whose fault would end
the process unrestored.

The crash tests keep core files out of the tree (no core dumps for the
programs they start). Under a cross build's emulator the kernel shows the
emulator's threads and their signal masks, not the program's: the test is
skipped there."""

import errno
import os
import resource
import signal
import time
import unittest

import emulation
from test_quit_signals import (in_key_capture, in_number_keyboard, on_page, settings_script,
                               wait_until_dark, wait_until_lit)
from vorla_e2e import (HANG_GUARD_S, LAST_GASP_TRACE, SYNCHRONOUS_SIGNALS, Page, Started,
                       signal_bit, thread_masks)

SYNCHRONOUS_MASK = sum(signal_bit(signum) for signum in SYNCHRONOUS_SIGNALS)
# The crash handler blocks every signal while it runs; no other code of the
# program blocks SIGSEGV.
IN_CRASH_HANDLER = signal_bit(signal.SIGSEGV)
# A fade of ten steps, 400 ms apart: long enough to be caught in the middle.
SLOW_FADE = {("FPS", "LightTime"): 1, ("SCREEN", "FadeTime"): 4000}


def wait_until_fading(started):
    started.wait_for_trace("backlight 90")


def wait_until_ready(started):
    started.wait_for_trace("mark ready")


# (state, configuration, script, wait until the state, first signal, second
# signal): the second is the first again or another crash signal.
CASES = [
    ("lit", {("FPS", "LightTime"): 60}, None, wait_until_lit, signal.SIGSEGV, signal.SIGSEGV),
    ("fading", SLOW_FADE, None, wait_until_fading, signal.SIGSEGV, signal.SIGBUS),
    ("dark", {("FPS", "LightTime"): 1}, None, wait_until_dark, signal.SIGBUS, signal.SIGBUS),
    ("settings page", None, on_page, wait_until_ready, signal.SIGABRT, signal.SIGSEGV),
    ("number keyboard", None, in_number_keyboard, wait_until_ready, signal.SIGFPE,
     signal.SIGFPE),
    ("key capture", None, in_key_capture, wait_until_ready, signal.SIGSEGV, signal.SIGILL),
]


@unittest.skipIf(emulation.emulator(), "the kernel shows the emulator's threads")
class CrashStorm(unittest.TestCase):
    def setUp(self):
        # Inherited by the programs started here: a crash leaves no core file.
        self.core_limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (0, self.core_limit[1]))

    def tearDown(self):
        resource.setrlimit(resource.RLIMIT_CORE, self.core_limit)

    def wait_for(self, started, condition, what):
        """Polls condition() until it holds or the program ends."""
        deadline = time.monotonic() + HANG_GUARD_S
        while not condition() and started.running():
            self.assertLess(time.monotonic(), deadline, "no %s" % what)
            time.sleep(0.01)

    def entrants(self, started):
        return sum(1 for blocked, _ in thread_masks(started.process.pid).values()
                   if blocked & IN_CRASH_HANDLER)

    def release(self, hold):
        """Lets the held restore go on; False when nothing holds it any more
        (the program has ended)."""
        try:
            fd = os.open(os.path.join(hold, "go"), os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:
            if error.errno == errno.ENXIO:
                return False
            raise
        os.close(fd)
        return True

    def test_a_second_crash_signal_waits_for_the_first_restore_in_every_state(self):
        page = Page()
        for state, config, then, wait, first, second in CASES:
            with self.subTest(state, first=first.name, second=second.name):
                if then and not page.ready:
                    self.skipTest("the theme or the default font is not there")
                name = "storm-" + state.replace(" ", "-")
                hold = os.path.join(os.environ["VORLA_E2E_WORK"], name, "hold")
                started = Started(name, config=config,
                                  script=settings_script(then) if then else None,
                                  extra_env={"VORLA_SHIM_HOLD_RESTORE": hold})
                self.addCleanup(started.stop)
                os.makedirs(hold)
                os.mkfifo(os.path.join(hold, "go"))
                wait(started)
                masks = thread_masks(started.process.pid)
                for thread, (blocked, _) in masks.items():
                    self.assertEqual(0, blocked & SYNCHRONOUS_MASK,
                                     "thread %d blocks synchronous signals: %x" % (thread, blocked))
                before = started.trace
                started.process.send_signal(first)
                self.wait_for(started, lambda: os.path.exists(os.path.join(hold, "held")),
                              "held restore")
                self.assertTrue(started.running(), "held, the restore has not ended it")
                started.process.send_signal(second)
                self.wait_for(started, lambda: self.entrants(started) == 2,
                              "second entrant of the crash handler")
                self.assertTrue(self.release(hold), "ended while the restore was held")
                run = started.finish()
                self.assertEqual(-first, run.returncode, run.describe())
                self.assertEqual(LAST_GASP_TRACE, run.trace[-len(LAST_GASP_TRACE):],
                                 run.describe())
                self.assertEqual(before, run.trace[:len(before)], run.describe())
                gasp = run.trace[len(before):]
                self.assertEqual(1, gasp.count(LAST_GASP_TRACE[0]), "restored once")


if __name__ == "__main__":
    unittest.main()
