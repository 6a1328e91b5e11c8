"""A virtual X server of its own for the whole-program tests and the
benchmarks: Xvfb picks a free display number itself (-displayfd), so that
runs side by side never meet on one display, and never on a real one."""

import os
import subprocess


class Xvfb:
    """Xvfb with one screen of the given size, started at construction and
    stopped by close()."""

    def __init__(self, size="480x640x24"):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.pid = self.server.pid

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
