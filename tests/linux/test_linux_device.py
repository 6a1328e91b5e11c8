"""The whole program built with the linux layer, on SDL's dummy driver,
against a fake device tree in its work directory (VORLA_SYS_ROOT): the
requests that the host build's tests expect reach the kernel's interfaces,
translated, and every missing or refusing device is survived."""

import math
import os
import resource
import shutil
import signal
import time
import unittest

from vorla_e2e import (CRASH_SIGNALS, DARK_QUIT_TRACE, IGNORED_SIGNALS, KEY_OK, QUIT_SIGNALS,
                       QUIT_TRACE, START_TRACE, Script, Started, fade_in_trace, fade_out_trace,
                       run_program, signal_name)

BACKLIGHT = "sys/class/backlight/panel"
KEYLIGHT = "sys/class/leds/gpio-keys::kbd_backlight"
VIBRATOR = "sys/class/leds/vibrator"
MAX_BRIGHTNESS = 1000
KEYLIGHT_MAX = 255

# Every name the layer reads from the environment, unset for each run, so
# that nothing outside the fake tree is ever chosen.
DEVICE_NAMES = ("VORLA_BACKLIGHT_DEVICE", "VORLA_KEYLIGHT_LED", "VORLA_VIBRATOR_LED",
                "VORLA_VIBRATOR_INPUT", "VORLA_CONSOLE", "SDL_FBDEV", "SDL_MOUSEDEV")


def put(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def read(root, path):
    with open(os.path.join(root, path)) as f:
        return f.read()


def build_tree(root, missing=(), brightness=MAX_BRIGHTNESS, supplies=None, usbd=None,
               oom_score_adj=None):
    """A device tree as a phone or handheld shows it: a backlight, a key light
    and a vibrator LED, a framebuffer (a plain file, which refuses FBIOBLANK),
    a console and power supplies; the kinds named in missing are left out,
    and "denied" puts a directory where the backlight's brightness file is.
    With oom_score_adj, the process's out-of-memory score file holds it."""
    os.makedirs(root, exist_ok=True)
    if "backlight" not in missing:
        put(root, BACKLIGHT + "/max_brightness", "%d\n" % MAX_BRIGHTNESS)
        if "denied" in missing:
            os.makedirs(os.path.join(root, BACKLIGHT, "brightness"))
        else:
            put(root, BACKLIGHT + "/brightness", "%d\n" % brightness)
    if "keylight" not in missing:
        put(root, KEYLIGHT + "/max_brightness", "%d\n" % KEYLIGHT_MAX)
        put(root, KEYLIGHT + "/brightness", "0\n")
    if "vibrator" not in missing:
        for name in ("brightness", "trigger", "duration", "state", "activate"):
            put(root, VIBRATOR + "/" + name, "0\n")
    if "framebuffer" not in missing:
        put(root, "dev/fb0")
    if "console" not in missing:
        put(root, "dev/tty0")
    for name, kind, value in supplies or ():
        put(root, "sys/class/power_supply/%s/type" % name, kind + "\n")
        put(root, "sys/class/power_supply/%s/%s" % (name, "status" if kind == "Battery"
                                                    else "online"), value + "\n")
    if usbd is not None:
        put(root, "proc/usbd-switch", usbd)
    if oom_score_adj is not None:
        put(root, "proc/self/oom_score_adj", "%d\n" % oom_score_adj)


def linux_trace(host_trace, missing=()):
    """What the linux layer sends for the requests that the host build
    records: backlight levels scaled to the device, the kernel's blanking
    values, the LED's brightness, the console's timeout in minutes. Lines of
    a missing device go; a refusing one's are marked failed."""
    lines = []
    for line in host_trace:
        kind, value = line.split(" ", 1)
        if kind == "backlight" and "backlight" not in missing:
            failed = " failed" if "denied" in missing else ""
            lines.append("backlight %d%s" % (int(value) * MAX_BRIGHTNESS // 100, failed))
        elif kind == "screen" and "framebuffer" not in missing:
            # A plain file takes no FBIOBLANK; the value sent is what counts.
            lines.append("fbblank %d failed" % (0 if value == "on" else 4))
        elif kind == "keylight" and "keylight" not in missing:
            lines.append("keylight %d" % (KEYLIGHT_MAX if value == "on" else 0))
        elif kind == "lcd-sleep":
            minutes = min(60, math.ceil(int(value) / 60))
            lines.append("blank-timeout %d%s" % (minutes, " failed" if "console" in missing
                                                  else ""))
        elif kind == "vibrate" and "vibrator" not in missing:
            lines.append(line)
        elif kind == "mark":
            lines.append(line)
    return lines


def linux_env(root):
    env = {name: "" for name in DEVICE_NAMES}
    env["VORLA_SYS_ROOT"] = root
    return env


def run_linux(name, script, missing=(), config=None, **tree):
    root = os.path.join(os.environ["VORLA_E2E_WORK"], name + "-root")
    shutil.rmtree(root, ignore_errors=True)
    build_tree(root, missing=missing, **tree)
    run = run_program(name, script, config=config, extra_env=linux_env(root))
    return run, root


# Lit, dark after the light time, woken by the OK key, dark again, quit.
CYCLE_SCRIPT = (Script().key_down(6000, KEY_OK).mark(10900, "lit again")
                .mark(12000, "dark again").quit(12500))
CYCLE_TRACE = (START_TRACE + fade_out_trace() + fade_in_trace() + ["mark lit again"]
               + fade_out_trace() + ["mark dark again"] + DARK_QUIT_TRACE)


class OnADevice(unittest.TestCase):
    def test_start_dark_wake_and_quit_reach_the_devices(self):
        run, root = run_linux("cycle", CYCLE_SCRIPT)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(linux_trace(CYCLE_TRACE), run.trace)
        self.assertEqual("%d\n" % MAX_BRIGHTNESS, read(root, BACKLIGHT + "/brightness"))
        self.assertEqual("0\n", read(root, KEYLIGHT + "/brightness"), "dark at the end")
        self.assertEqual("0\n", read(root, VIBRATOR + "/activate"))
        self.assertEqual("transient", read(root, VIBRATOR + "/trigger"))
        self.assertEqual("", read(root, "dev/fb0"), "the framebuffer is never written")
        # Blanking: normal at start of the wake, off while dark, normal at the end.
        self.assertEqual("\x1b[9;0]\x1b[9;1]\x1b[9;0]\x1b[9;1]", read(root, "dev/tty0"))

    def test_a_phone_level_below_a_tenth_is_restored_as_the_maximum(self):
        for start, phone in ((99, MAX_BRIGHTNESS), (100, 100), (640, 640)):
            with self.subTest(start=start):
                run, root = run_linux("phone-level-%d" % start, Script().quit(500),
                                      brightness=start)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual("backlight %d" % phone, run.trace[1], run.describe())
                self.assertEqual("%d\n" % phone, read(root, BACKLIGHT + "/brightness"))

    def test_each_missing_or_refusing_device_is_survived(self):
        cases = [("backlight",), ("keylight",), ("vibrator",), ("framebuffer",), ("console",),
                 ("denied",),
                 ("backlight", "keylight", "vibrator", "framebuffer", "console")]
        for missing in cases:
            with self.subTest(missing=missing):
                run, root = run_linux("missing-" + "-".join(missing), CYCLE_SCRIPT, missing)
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(linux_trace(CYCLE_TRACE, missing), run.trace)

    def test_sigterm_while_dark_restores_the_backlight_and_the_blanking_timeout(self):
        root = os.path.join(os.environ["VORLA_E2E_WORK"], "sigterm-root")
        shutil.rmtree(root, ignore_errors=True)
        build_tree(root)
        started = Started("sigterm", config={("FPS", "LightTime"): 1}, shim=False,
                          extra_env=linux_env(root))
        started.wait_for_trace("blank-timeout 0")
        started.wait_for(lambda: started.handles_signal(signal.SIGTERM), "signal handlers")
        started.process.send_signal(signal.SIGTERM)
        run = started.finish()
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(linux_trace(DARK_QUIT_TRACE), run.trace[-len(DARK_QUIT_TRACE):])
        self.assertEqual("%d\n" % MAX_BRIGHTNESS, read(root, BACKLIGHT + "/brightness"))
        self.assertTrue(read(root, "dev/tty0").endswith("\x1b[9;0]\x1b[9;1]"))

    def test_a_crash_while_dark_writes_the_phone_level_back(self):
        root = os.path.join(os.environ["VORLA_E2E_WORK"], "crash-root")
        shutil.rmtree(root, ignore_errors=True)
        build_tree(root)
        core_limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (0, core_limit[1]))  # no core file
        try:
            started = Started("crash", config={("FPS", "LightTime"): 1}, shim=False,
                              extra_env=linux_env(root))
        finally:
            resource.setrlimit(resource.RLIMIT_CORE, core_limit)
        started.wait_for_trace("blank-timeout 0")
        started.wait_for(lambda: started.trace.count("fbblank 4 failed") == 2, "the dark screen")
        self.assertEqual("0\n", read(root, BACKLIGHT + "/brightness"))
        started.process.send_signal(signal.SIGSEGV)
        run = started.finish()
        self.assertEqual(-signal.SIGSEGV, run.returncode, run.describe())
        # The plain files of the fake tree take neither FBIOBLANK nor
        # VT_UNLOCKSWITCH; what counts is that both were sent.
        self.assertEqual(["fbblank 0 failed", "blank-timeout 1", "backlight %d" % MAX_BRIGHTNESS,
                          "vt-unlock failed"], run.trace[-4:], run.describe())
        self.assertEqual("%d\n" % MAX_BRIGHTNESS, read(root, BACKLIGHT + "/brightness"))
        self.assertTrue(read(root, "dev/tty0").endswith("\x1b[9;0]\x1b[9;1]"))

    def test_each_device_has_its_line_on_standard_error(self):
        run, root = run_linux("lines", Script().quit(500), missing=("vibrator",),
                              oom_score_adj=0)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual("-1000\n", read(root, "proc/self/oom_score_adj"))
        lines = [line for line in run.stderr.splitlines() if line.startswith("vorla: ")]
        self.assertEqual(["vorla: backlight: panel 0-%d (no type), at %d"
                          % (MAX_BRIGHTNESS, MAX_BRIGHTNESS),
                          "vorla: framebuffer: %s/dev/fb0" % root,
                          "vorla: console: %s/dev/tty0" % root,
                          "vorla: key light: gpio-keys::kbd_backlight 0-%d" % KEYLIGHT_MAX,
                          "vorla: vibrator: none",
                          "vorla: oom_score_adj: -1000",
                          "vorla: touch: none"], lines)


# What the last gasp sends on the fake tree with the defaults: the plain
# files take neither FBIOBLANK nor VT_UNLOCKSWITCH; what counts is that both
# were sent.
LAST_GASP_LINES = ["fbblank 0 failed", "blank-timeout 1", "backlight %d" % MAX_BRIGHTNESS,
                   "vt-unlock failed"]


def start_on_tree(name, state):
    """The program on a fake tree of its own, lit for a minute or dark after
    a second, once it is in that state; with core files off."""
    root = os.path.join(os.environ["VORLA_E2E_WORK"], name + "-root")
    shutil.rmtree(root, ignore_errors=True)
    build_tree(root)
    core_limit = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (0, core_limit[1]))
    try:
        started = Started(name, config={("FPS", "LightTime"): 60 if state == "lit" else 1},
                          shim=False, extra_env=linux_env(root))
    finally:
        resource.setrlimit(resource.RLIMIT_CORE, core_limit)
    return started, root


def wait_for_state(started, state):
    if state == "lit":
        started.wait_for_trace("backlight %d" % MAX_BRIGHTNESS)
    else:
        started.wait_for_trace("blank-timeout 0")
        started.wait_for(lambda: started.trace.count("fbblank 4 failed") == 2, "the dark screen")
    started.wait_for(lambda: started.handles_signal(signal.SIGTERM), "signal handlers")


class EverySignal(unittest.TestCase):
    """Every signal of the system's range but SIGKILL and SIGSTOP, lit and
    dark: a quit signal restores the devices in order, a crash signal by the
    last gasp, and every other one leaves them as they were."""

    STATES = ("lit", "dark")

    def quit_trace(self, state):
        return linux_trace(QUIT_TRACE if state == "lit" else DARK_QUIT_TRACE)

    def test_every_ignored_signal_leaves_the_program_and_the_devices_as_they_were(self):
        for state in self.STATES:
            with self.subTest(state):
                started, root = start_on_tree("ignored-" + state, state)
                self.addCleanup(started.stop)
                wait_for_state(started, state)
                before = (started.trace, read(root, BACKLIGHT + "/brightness"))
                for signum in IGNORED_SIGNALS:
                    started.process.send_signal(signum)
                time.sleep(0.5)
                if not started.running():
                    self.fail(started.finish().describe())
                self.assertEqual(before, (started.trace, read(root, BACKLIGHT + "/brightness")))
                started.process.send_signal(signal.SIGTERM)
                run = started.finish()
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(self.quit_trace(state), run.trace[-len(self.quit_trace(state)):])

    # The programs of a state run side by side.
    def test_every_quit_and_crash_signal_restores_the_devices(self):
        for state in self.STATES:
            started = {signum: start_on_tree("%s-%s" % (state, signal_name(signum)), state)
                       for signum in QUIT_SIGNALS + CRASH_SIGNALS}
            for program, _ in started.values():
                self.addCleanup(program.stop)
            for signum, (program, root) in started.items():
                with self.subTest(state, signal=signal_name(signum)):
                    wait_for_state(program, state)
                    program.process.send_signal(signum)
                    run = program.finish()
                    if signum in QUIT_SIGNALS:
                        self.assertEqual(1, run.returncode, run.describe())
                        expected = self.quit_trace(state)
                    else:
                        self.assertEqual(-signum, run.returncode, run.describe())
                        expected = LAST_GASP_LINES
                    self.assertEqual(expected, run.trace[-len(expected):], run.describe())
                    self.assertEqual("%d\n" % MAX_BRIGHTNESS,
                                     read(root, BACKLIGHT + "/brightness"))


def kernel_wait(pid):
    """(state, wait channel) of a process: "S" and a poll function while it
    sleeps in poll, "R" while it runs."""
    with open("/proc/%d/stat" % pid) as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    with open("/proc/%d/wchan" % pid) as f:
        return state, f.read()


class InputWakesTheDarkWait(unittest.TestCase):
    """The program holds a fake input device open, as SDL holds the console
    and the touch screen: dark, it sleeps in poll on that descriptor, and a
    byte arriving there wakes it."""

    def sample(self, started, condition, what, samples=100):
        for _ in range(samples):
            state = kernel_wait(started.process.pid)
            if condition(state):
                return state
            time.sleep(0.02)
        started.stop()
        self.fail("%s: last seen %s" % (what, state))

    def test_a_byte_from_the_input_device_wakes_the_dark_wait(self):
        root = os.path.join(os.environ["VORLA_E2E_WORK"], "input-root")
        shutil.rmtree(root, ignore_errors=True)
        build_tree(root)
        os.makedirs(os.path.join(root, "dev", "input"))
        device = os.path.join(root, "dev", "input", "event0")
        os.mkfifo(device)
        held = os.open(device, os.O_RDWR | os.O_NONBLOCK)
        try:
            started = Started("input-wake", config={("FPS", "LightTime"): 1}, shim=False,
                              extra_env=linux_env(root), pass_fds=(held,))
            started.wait_for_trace("blank-timeout 0")
            asleep = lambda state: state[0] == "S" and "poll" in state[1]
            self.sample(started, asleep, "asleep in poll while dark")
            os.write(held, b"k")
            self.sample(started, lambda state: state[0] == "R", "woken by the byte")
            os.read(held, 1)  # what SDL would read: the wait sleeps again
            self.sample(started, asleep, "asleep again once the byte is read")
            started.process.send_signal(signal.SIGTERM)
            run = started.finish()
        finally:
            os.close(held)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(linux_trace(DARK_QUIT_TRACE), run.trace[-len(DARK_QUIT_TRACE):])


class StatusLine(unittest.TestCase):
    """The info panel's status line, shown at start: the power supplies give
    what the phone's own status file would."""

    def shot(self, name, **tree):
        script = Script().shot(600, Script.WORKDIR + "/status.bmp").quit(700)
        run, _ = run_linux("status-" + name, script,
                           config={("WDG_INFO", "StartupVisible"): True}, **tree)
        self.assertEqual(1, run.returncode, run.describe())
        with open(run.path("status.bmp"), "rb") as f:
            return f.read()

    def test_the_status_line_follows_the_power_supplies(self):
        usbd = "MotNone\nIP=0.0.0.0\nCABLE=%d\nCHARGING=%d\n"
        charging = self.shot("supply-charging", supplies=[("ac", "Mains", "1"),
                                                          ("battery", "Battery", "Charging")])
        self.assertEqual(self.shot("usbd-charging", usbd=usbd % (1, 1)), charging, "CHARGING")
        locked = self.shot("supply-discharging", supplies=[("usb", "USB", "0"),
                                                           ("battery", "Battery", "Discharging")])
        self.assertEqual(self.shot("usbd-locked", usbd=usbd % (0, 0)), locked, "Phone Locked")
        self.assertNotEqual(charging, locked)
        # The phone's own file wins over the power supplies.
        self.assertEqual(locked, self.shot("usbd-first", usbd=usbd % (0, 0),
                                           supplies=[("battery", "Battery", "Charging")]))


if __name__ == "__main__":
    unittest.main()
