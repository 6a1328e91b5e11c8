"""Helpers for the whole-program tests: running the real vorla binary with a
script on SDL's dummy driver (through the preload shim, tests/shim) or in a
window of a virtual X server, and reading back what it did: exit status,
standard output, the device trace and the configuration file.

run_e2e.py sets the paths below from its command line before a test module
is loaded.
"""

import os
import re
import shutil
import signal
import subprocess
import time
import unittest

import images

PROGRAM = os.environ.get("VORLA_E2E_PROGRAM", "")
SHIM = os.environ.get("VORLA_E2E_SHIM", "")
WORK = os.environ.get("VORLA_E2E_WORK", "")
SANITIZE = os.environ.get("VORLA_E2E_SANITIZE", "OFF").upper() in ("ON", "1", "TRUE", "YES")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE_DIR = os.path.join(SOURCE_DIR, "tests", "reference")
UPDATE_REFERENCES = os.environ.get("VORLA_UPDATE_REFERENCES", "") not in ("", "0")

# The wall clock the lock screen shows in scripted runs.
FAKE_TIME = "2024-05-17 09:41:00"
SCREEN_W, SCREEN_H = 240, 320
# A hung program is a failure, not a wait without end.
HANG_GUARD_S = 120
# Exit status of a run that a sanitizer stopped.
SANITIZER_EXIT = 66
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:")

# SDL key symbols of the phone's keys on the desktop.
KEY_OK, KEY_CAMERA, KEY_HANG, KEY_CALL = 13, 19, 27, 32

BANNER = re.compile(r"\n Application:\tVorla\n Version:\tv\.1\.0\n Author:\t[^\n]+\n"
                    r" Build:\t\t\d\d\.\d\d\.\d{4}\n\n")

START_TRACE = ["screen on", "backlight 100"]


def quit_trace(brightness=100):
    """What every orderly end asks of the hardware with the defaults: display
    back on, normal LCD sleep time (which re-applies the current level), then
    the phone's backlight value."""
    return ["vibrate 50", "screen on", "lcd-sleep 30", "backlight %d" % brightness,
            "backlight 100"]


QUIT_TRACE = quit_trace()
DARK_QUIT_TRACE = quit_trace(brightness=0)


def fade_out_trace():
    """Going dark with the defaults: ten 10 % steps down, then display,
    key light and LCD sleep time off (the level re-applied after it)."""
    return (["backlight %d" % level for level in range(100, -1, -10)]
            + ["screen off", "keylight off", "lcd-sleep 0", "backlight 0", "screen off"])


def fade_in_trace():
    return (["keylight on", "screen on"]
            + ["backlight %d" % level for level in range(0, 101, 10)]
            + ["lcd-sleep 30", "backlight 100"])


class Script:
    """A VORLA_SCRIPT for the shim: timed events, screenshots and marks.
    WORKDIR in a file name stands for the run's own work directory."""

    WORKDIR = "@WORKDIR@"

    def __init__(self):
        self.lines = []

    def add(self, ms, command):
        self.lines.append("at %d %s" % (ms, command))
        return self

    def touch_down(self, ms, x, y):
        return self.add(ms, "down %d %d" % (x, y))

    def touch_up(self, ms, x, y):
        return self.add(ms, "up %d %d" % (x, y))

    def motion(self, ms, x, y, dx, dy):
        return self.add(ms, "motion %d %d %d %d" % (x, y, dx, dy))

    def key_down(self, ms, sym):
        return self.add(ms, "keydown %d" % sym)

    def key_up(self, ms, sym):
        return self.add(ms, "keyup %d" % sym)

    def focus(self, ms, gain, state):
        return self.add(ms, "focus %d %d" % (gain, state))

    def quit(self, ms):
        return self.add(ms, "quit")

    def shot(self, ms, path):
        return self.add(ms, "shot %s" % path)

    def mark(self, ms, text):
        return self.add(ms, "mark %s" % text)

    def drag(self, ms, x, y, moves, step_ms=20, release=True):
        """Touch at (x, y), move by each (dx, dy) of moves, one every step_ms,
        and release unless told not to. Returns the time of the last event."""
        self.touch_down(ms, x, y)
        for dx, dy in moves:
            ms += step_ms
            x, y = x + dx, y + dy
            self.motion(ms, x, y, dx, dy)
        if release:
            ms += step_ms
            self.touch_up(ms, x, y)
        return ms

    def text(self):
        return "\n".join(self.lines) + "\n"


class Run:
    """What one run of the program left behind."""

    def __init__(self, workdir, returncode, stdout, stderr="", real_time=False):
        self.workdir = workdir
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.real_time = real_time

    @property
    def trace(self):
        lines = read_lines(os.path.join(self.workdir, "device.trace"))
        return [steady_pulse(line) for line in lines] if self.real_time else lines

    @property
    def config(self):
        return read_config(os.path.join(self.workdir, "config", "config"))

    def path(self, name):
        return os.path.join(self.workdir, name)

    def describe(self):
        return "exit status %s\n--- stdout ---\n%s\n--- device trace ---\n%s" % (
            self.returncode, self.stdout, "\n".join(self.trace))


# In real time a 50 ms vibrator pulse is measured on a millisecond clock
# (so one short when its ends fall on either side of a tick) and a little
# longer when the machine is busy; lengths in this range count as 50.
PULSE_RANGE_MS = range(49, 301)


def steady_pulse(line):
    match = re.fullmatch(r"vibrate (\d+)", line)
    if match and int(match.group(1)) in PULSE_RANGE_MS:
        return "vibrate 50"
    return line


def read_lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def read_config(path):
    """The INI configuration file as {(group, key): value text}."""
    values = {}
    group = None
    for line in read_lines(path):
        line = line.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("[") and line.endswith("]"):
            group = line[1:-1].strip()
        elif "=" in line and group is not None:
            key, value = line.split("=", 1)
            values[(group, key.strip())] = value.strip()
    return values


def write_config(path, values):
    groups = {}
    for (group, key), value in values.items():
        if isinstance(value, bool):
            value = "true" if value else "false"
        groups.setdefault(group, []).append("%s = %s" % (key, value))
    with open(path, "w") as f:
        for group, lines in groups.items():
            f.write("[%s]\n%s\n\n" % (group, "\n".join(lines)))


def theme_size(name):
    """(w, h) of a theme image under data/; (0, 0) when it is missing,
    as the program counts it."""
    return images.png_size(os.path.join(SOURCE_DIR, "data", name)) or (0, 0)


class Geometry:
    """Where the widgets are at start-up with the default configuration,
    from the theme's own image sizes."""

    def __init__(self):
        self.clock_w, self.clock_h = theme_size("wdg_clock/bg.png")
        self.slider_w, self.slider_h = theme_size("wdg_unlock/bg.png")
        self.arrow_w, self.arrow_h = theme_size("wdg_unlock/arrow.png")
        self.info_w, self.info_h = theme_size("wdg_info/bg.png")
        self.slider_x = (SCREEN_W - self.slider_w) // 2
        self.slider_hidden_y = SCREEN_H - 15
        self.slider_shown_y = SCREEN_H - self.slider_h
        self.arrow_rest_x = 20
        self.arrow_y = 17
        self.arrow_x_max = 220

    def arrow_centre(self, arrow_x=None, slider_y=None):
        arrow_x = self.arrow_rest_x if arrow_x is None else arrow_x
        slider_y = self.slider_shown_y if slider_y is None else slider_y
        return (self.slider_x + arrow_x + self.arrow_w // 2,
                slider_y + self.arrow_y + self.arrow_h // 2)

    def theme_present(self):
        return self.slider_h > 0 and self.arrow_w > 0 and self.clock_h > 0


def needs_theme(test):
    """Skips a test that drags widgets while the theme is not there."""
    return unittest.skipUnless(Geometry().theme_present(),
                               "the theme (data/wdg_*) is not there")(test)


def fresh_workdir(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.join(path, "config"))
    return path


def program_env(workdir, config=None, script=None, shim=True, real_clock=False,
                extra=None, videodriver="dummy"):
    """The environment of one run, isolated in workdir: its own
    configuration directory, device trace, USB status and wall clock."""
    env = dict(os.environ)
    for name in ("VORLA_SCRIPT", "VORLA_SHIM_STATS", "VORLA_SHIM_CLOCK", "VORLA_SHIM_FAIL",
                 "VORLA_BACKLIGHT", "VORLA_DEVICE_DIR", "VORLA_THEME_CONFIG", "LD_PRELOAD"):
        env.pop(name, None)
    env.update({
        "VORLA_CONFIG_DIR": os.path.join(workdir, "config"),
        "VORLA_DEVICE_TRACE": os.path.join(workdir, "device.trace"),
        "VORLA_USB_STATUS": os.path.join(workdir, "no-usb-status"),
        "TZ": "UTC",
        "SDL_AUDIODRIVER": "dummy",
    })
    if videodriver:
        env["SDL_VIDEODRIVER"] = videodriver
    if config:
        write_config(os.path.join(workdir, "config", "config"), config)
    if shim:
        env["LD_PRELOAD"] = SHIM
        env["VORLA_FAKE_TIME"] = FAKE_TIME
        env["VORLA_SHIM_STATS"] = os.path.join(workdir, "shim.stats")
        if real_clock:
            env["VORLA_SHIM_CLOCK"] = "real"
    if script is not None:
        path = os.path.join(workdir, "script")
        with open(path, "w") as f:
            f.write(script.text().replace(Script.WORKDIR, workdir))
        env["VORLA_SCRIPT"] = path
    if SANITIZE:
        # A sanitizer's report must not pass for the program's own exit
        # status 1: it ends the run with a status of its own.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0:exitcode=%d:" % SANITIZER_EXIT + env.get(
            "ASAN_OPTIONS", "")
        env["LSAN_OPTIONS"] = "exitcode=%d:suppressions=%s:print_suppressions=0:" % (
            SANITIZER_EXIT, os.path.join(SOURCE_DIR, "tests", "e2e", "lsan.supp")) + env.get(
            "LSAN_OPTIONS", "")
        env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1:exitcode=%d:" % (
            SANITIZER_EXIT) + env.get("UBSAN_OPTIONS", "")
    if extra:
        env.update(extra)
    return env


def run_program(name, script=None, config=None, extra_env=None, videodriver="dummy", shim=True):
    """Runs the program to its end on the controlled clock; the script
    drives it (with nothing left to do it receives SDL_QUIT)."""
    workdir = fresh_workdir(name)
    env = program_env(workdir, config=config, script=script, shim=shim,
                      extra=extra_env, videodriver=videodriver)
    try:
        done = subprocess.run([PROGRAM], cwd=SOURCE_DIR, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=HANG_GUARD_S)
    except subprocess.TimeoutExpired as hung:
        raise AssertionError("the program did not end: %s" % (hung.stdout or b"").decode(
            "latin-1", "replace"))
    stderr = done.stderr.decode("latin-1", "replace")
    if stderr:
        print(stderr)
    if SANITIZER_REPORT.search(stderr):
        raise AssertionError("a sanitizer reported an error:\n" + stderr)
    return Run(workdir, done.returncode, done.stdout.decode("latin-1", "replace"), stderr)


class Started:
    """A program running in real time, for tests that act on it from outside."""

    def __init__(self, name, config=None, extra_env=None, videodriver="dummy", shim=True,
                 real_clock=True):
        self.workdir = fresh_workdir(name)
        env = program_env(self.workdir, config=config, shim=shim, real_clock=real_clock,
                          extra=extra_env, videodriver=videodriver)
        self.stdout_path = os.path.join(self.workdir, "stdout")
        self.stderr_path = os.path.join(self.workdir, "stderr")
        with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen([PROGRAM], cwd=SOURCE_DIR, env=env,
                                            stdin=subprocess.DEVNULL, stdout=stdout,
                                            stderr=stderr)

    @property
    def trace(self):
        return [steady_pulse(line) for line in read_lines(os.path.join(self.workdir, "device.trace"))]

    def running(self):
        return self.process.poll() is None

    def handles_signal(self, signum):
        """Whether the program has installed a handler for signum."""
        try:
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith("SigCgt:"):
                        return bool(int(line.split()[1], 16) & (1 << (signum - 1)))
        except FileNotFoundError:
            pass
        return False

    def wait_for(self, condition, what, guard_s=HANG_GUARD_S):
        """Polls condition() until it holds; fails if the program ends first
        or nothing happens within the hang guard."""
        deadline = time.monotonic() + guard_s
        while not condition():
            if not self.running():
                raise AssertionError("the program ended while waiting for %s:\n%s"
                                     % (what, self.finish().describe()))
            if time.monotonic() > deadline:
                self.stop()
                raise AssertionError("no %s:\n%s" % (what, self.finish().describe()))
            time.sleep(0.05)

    def wait_for_trace(self, line, count=1):
        self.wait_for(lambda: self.trace.count(line) >= count,
                      "'%s' in the device trace" % line)

    def finish(self, guard_s=HANG_GUARD_S):
        try:
            returncode = self.process.wait(timeout=guard_s)
        except subprocess.TimeoutExpired:
            self.stop()
            returncode = "hung (killed)"
        with open(self.stdout_path, "rb") as f:
            stdout = f.read().decode("latin-1", "replace")
        with open(self.stderr_path, "rb") as f:
            stderr = f.read().decode("latin-1", "replace")
        if SANITIZER_REPORT.search(stderr):
            raise AssertionError("a sanitizer reported an error:\n" + stderr)
        return Run(self.workdir, returncode, stdout, stderr, real_time=True)

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def reference_path(name):
    return os.path.join(REFERENCE_DIR, "e2e_%s.png" % name)


def check_screenshot(test, actual_path, name, channel_tolerance=8, max_differing=40,
                     source=False):
    """Compares a screenshot with tests/reference/e2e_<name>.png: at most
    max_differing pixels may differ by more than channel_tolerance in a
    channel. Each reference has one source test; with
    VORLA_UPDATE_REFERENCES=1 its screenshot becomes the reference instead,
    while the other tests using that reference still compare."""
    actual = images.load(actual_path)
    reference = reference_path(name)
    if UPDATE_REFERENCES and source:
        os.makedirs(REFERENCE_DIR, exist_ok=True)
        images.save_png(actual, reference)
        print("updated %s" % reference)
        return
    test.assertTrue(os.path.exists(reference),
                    "no reference %s; create it with VORLA_UPDATE_REFERENCES=1" % reference)
    expected = images.load(reference)
    difference = images.compare(actual, expected, channel_tolerance)
    if difference.differing > max_differing:
        base = os.path.splitext(actual_path)[0]
        images.save_png(actual, base + ".actual.png")
        images.save_png(images.difference_map(actual, expected, channel_tolerance),
                        base + ".diff.png")
        test.fail("screenshot %s does not match %s: %s (see %s.actual.png, %s.diff.png)"
                  % (name, reference, difference, base, base))


def screenshot_differs(test, a_path, b_path, channel_tolerance=8, min_differing=20):
    """Asserts that two screenshots show something different."""
    difference = images.compare(images.load(a_path), images.load(b_path), channel_tolerance)
    test.assertGreater(difference.differing, min_differing,
                       "%s and %s look the same" % (a_path, b_path))


class VirtualDisplay:
    """A virtual X server of its own (Xvfb picks a free display number),
    with the pointer, keyboard and screenshots of xdotool and ImageMagick.
    The program's window opens at the screen's origin, so screen
    coordinates are the program's."""

    TOOLS = ("Xvfb", "xdotool", "import")

    @classmethod
    def available(cls):
        return all(shutil.which(tool) for tool in cls.TOOLS)

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "480x640x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.close()
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number

    def program_env(self):
        return {"DISPLAY": self.display, "SDL_VIDEO_WINDOW_POS": "0,0"}

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True,
                       env=dict(os.environ, DISPLAY=self.display), timeout=HANG_GUARD_S)

    def window_shown(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "vorla"],
                               env=dict(os.environ, DISPLAY=self.display),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return found.returncode == 0 and found.stdout.strip() != b""

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root",
                        "-crop", "%dx%d+0+0" % (SCREEN_W, SCREEN_H), "+repage",
                        "PNG24:" + path], check=True, timeout=HANG_GUARD_S)

    def point_at(self, x, y):
        """Brings the pointer to (x, y) before a press: the first motion in
        the window carries the absolute position as its relative move."""
        self.xdotool("mousemove", x, y, "sleep", 0.1)

    def drag(self, x, y, moves, release=True, step_s=0.02):
        """Presses at (x, y) and moves by each (dx, dy) of moves."""
        self.point_at(x, y)
        args = ["mousedown", 1]
        for dx, dy in moves:
            x, y = x + dx, y + dy
            args += ["mousemove", x, y, "sleep", step_s]
        if release:
            args += ["mouseup", 1]
        self.xdotool(*args)

    def key(self, name):
        """A key press and release; the pointer must be over the window."""
        self.xdotool("key", name)

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()


def wait_for_screen(test, started, display, name, guard_s=30):
    """Takes screenshots of the window until one matches the reference
    e2e_<name>.png (the program draws a frame soon after an input); fails
    with the last difference when none does."""
    path = os.path.join(started.workdir, "%s.png" % name)
    deadline = time.monotonic() + guard_s
    while True:
        display.screenshot(path)
        expected = images.load(reference_path(name))
        actual = images.load(path)
        difference = images.compare(actual, expected, 8)
        if difference.differing <= 40:
            return
        if time.monotonic() > deadline or not started.running():
            check_screenshot(test, path, name)
            return
        time.sleep(0.1)
