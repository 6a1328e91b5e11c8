"""Helpers for the whole-program tests: running the real vorla binary with a
script on SDL's dummy driver (through the preload shim, tests/shim) or in a
window of a virtual X server, and reading back what it did: exit status,
standard output, the device trace, the configuration file and screenshots
(read and compared with Pillow). Where the widgets, the settings page and the
soft keyboard are comes from the program's own layout headers.

run_e2e.py sets the paths below from its command line before a test module
is loaded.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

import emulation
from virtual_x import Xvfb
from PIL import Image, ImageChops

PROGRAM = os.environ.get("VORLA_E2E_PROGRAM", "")
SHIM = os.environ.get("VORLA_E2E_SHIM", "")
WORK = os.environ.get("VORLA_E2E_WORK", "")
SANITIZE = os.environ.get("VORLA_E2E_SANITIZE", "OFF").upper() in ("ON", "1", "TRUE", "YES")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE_DIR = os.path.join(SOURCE_DIR, "tests", "reference")
UPDATE_REFERENCES = os.environ.get("VORLA_UPDATE_REFERENCES", "") not in ("", "0")
# The number of ppoll, the program's sleep while it waits for input, on the
# machines whose builds run the window tests.
PPOLL_SYSCALL = {"x86_64": 271, "aarch64": 73}.get(os.uname().machine)
# How long the program must sleep there untouched to count as idle.
IDLE_S = 0.3



def header_constants(relative_path):
    """The `constexpr int kName = number;` lines of one of the program's
    headers, as {name: number}."""
    with open(os.path.join(SOURCE_DIR, relative_path)) as f:
        return {name: int(value) for name, value in
                re.findall(r"constexpr int (k\w+) = (-?\d+);", f.read())}


def config_defaults():
    """{(group, key): default} of the program's integer and yes/no keys."""
    with open(os.path.join(SOURCE_DIR, "src", "core", "config_keys.h")) as f:
        found = re.findall(r'Key \w+\{"(\w+)", "(\w+)", (-?\w+)\}', f.read())
    truth = {"true": True, "false": False}
    return {(group, key): truth[value] if value in truth else int(value)
            for group, key, value in found}


def keyboard_keys():
    """{label: (x, y, w, h)} of the soft keyboard's head and number keys."""
    with open(os.path.join(SOURCE_DIR, "src", "soft-keyboard", "sk_keys.h")) as f:
        found = re.findall(r"\{'\w', \"(\w+)\", \"[^\"]*\", (\d+), (\d+), (\d+), (\d+), \d+\}",
                           f.read())
    return {label: tuple(int(v) for v in rect) for label, *rect in found}


LAYOUT = header_constants(os.path.join("src", "drawing", "theme_geometry.h"))
DEFAULTS = config_defaults()
KEYS = keyboard_keys()

# The rows of the top panel and of the slider that stay in sight when hidden,
# and where the date line starts in the clock.
INFO_MIN_VISIBLE = DEFAULTS[("WDG_INFO", "MinVisible")]
SLIDER_MIN_VISIBLE = DEFAULTS[("WDG_UNLOCK", "MinVisible")]
DATE_OFFSET = LAYOUT["kClockDateOffset"]

# The wall clock the lock screen shows in scripted runs.
FAKE_TIME = "2024-05-17 09:41:00"
SCREEN_W, SCREEN_H = LAYOUT["kScreenWidth"], LAYOUT["kScreenHeight"]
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
# What a crash restores with the defaults: the orderly end's requests, but
# for the pulse and the current level that the LCD sleep time re-applies.
LAST_GASP_TRACE = ["screen on", "lcd-sleep 30", "backlight 100"]

# The program's signal table as the tests expect it. Every other signal of
# the system's range (1 to 31 and SIGRTMIN to SIGRTMAX; 32 and 33 between
# them are the C library's own) but SIGKILL and SIGSTOP is ignored: it leaves
# the program running as it was.
QUIT_SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT]
CRASH_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGFPE, signal.SIGILL,
                 signal.SIGSYS, signal.SIGTRAP, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF,
                 signal.SIGSTKFLT]
UNCATCHABLE_SIGNALS = [signal.SIGKILL, signal.SIGSTOP]
EVERY_SIGNAL = list(range(1, 32)) + list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))
IGNORED_SIGNALS = [signum for signum in EVERY_SIGNAL
                   if signum not in QUIT_SIGNALS + CRASH_SIGNALS + UNCATCHABLE_SIGNALS]
# The signals that a fault raises in the thread that made it.
SYNCHRONOUS_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL,
                       signal.SIGTRAP, signal.SIGSYS]


def signal_name(signum):
    try:
        return signal.Signals(signum).name
    except ValueError:
        return "SIGRTMIN+%d" % (signum - signal.SIGRTMIN)


def thread_masks(pid):
    """{thread id: (blocked, pending)} signal sets of a process's threads, as
    bit masks (bit n-1 for signal n); {} once it has ended."""
    masks = {}
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return masks
    for task in tasks:
        fields = {}
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    name, _, value = line.partition(":")
                    fields[name] = value.strip()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if "SigBlk" in fields:
            masks[int(task)] = (int(fields["SigBlk"], 16), int(fields["SigPnd"], 16))
    return masks


def signal_bit(signum):
    return 1 << (signum - 1)


# The configuration that shows both panels at start-up.
BOTH_PANELS_SHOWN = {("WDG_UNLOCK", "StartupVisible"): True,
                     ("WDG_INFO", "StartupVisible"): True}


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

    @property
    def pushes(self):
        return read_pushes(os.path.join(self.workdir, "pushes"))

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


class Push:
    """One rectangle the program pushed to the display, as the shim recorded
    it: the time on the program's clock, "update" (SDL_UpdateRect or
    SDL_UpdateRects) or "flip" (SDL_Flip, the whole screen), and the
    rectangle."""

    def __init__(self, line):
        ms, self.kind, *rect = line.split()
        self.ms = int(ms)
        self.x, self.y, self.w, self.h = (int(v) for v in rect)

    def covers(self, x, y, w, h):
        return (self.x <= x and self.y <= y and x + w <= self.x + self.w
                and y + h <= self.y + self.h)

    def __repr__(self):
        return "%d %s %d %d %d %d" % (self.ms, self.kind, self.x, self.y, self.w, self.h)


def read_pushes(path):
    return [Push(line) for line in read_lines(path)]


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


DATA_DIR = os.path.join(SOURCE_DIR, "data")


def theme_size(name, data_dir=DATA_DIR):
    """(w, h) of a theme image under data_dir; (0, 0) when it is missing."""
    try:
        with Image.open(os.path.join(data_dir, name)) as image:
            return image.size
    except OSError:
        return (0, 0)


# The widget images that the program replaces, when missing, by a drawn
# stand-in of the default theme's size, and the stand-in's colours.
STAND_IN_SIZES = {
    "wdg_clock/bg.png": (LAYOUT["kClockWidth"], LAYOUT["kClockHeight"]),
    "wdg_info/bg.png": (LAYOUT["kInfoWidth"], LAYOUT["kInfoHeight"]),
    "wdg_unlock/bg.png": (LAYOUT["kSliderWidth"], LAYOUT["kSliderHeight"]),
    "wdg_unlock/arrow.png": (LAYOUT["kArrowWidth"], LAYOUT["kArrowHeight"]),
}
STAND_IN_FILL = tuple(LAYOUT["kStandInFill" + c] for c in "RGB")
STAND_IN_BORDER = tuple(LAYOUT["kStandInBorder" + c] for c in "RGB")


def widget_size(name, data_dir=DATA_DIR):
    """(w, h) of a widget image as the program counts it: the image's size,
    a missing one's stand-in size, or (0, 0)."""
    size = theme_size(name, data_dir)
    return STAND_IN_SIZES.get(name, size) if size == (0, 0) else size


class Geometry:
    """Where the widgets are at start-up with the default configuration,
    from the image sizes of the theme in data_dir (the shipped one by
    default)."""

    def __init__(self, data_dir=DATA_DIR):
        self.data_dir = data_dir
        self.clock_w, self.clock_h = widget_size("wdg_clock/bg.png", data_dir)
        self.slider_w, self.slider_h = widget_size("wdg_unlock/bg.png", data_dir)
        self.arrow_w, self.arrow_h = widget_size("wdg_unlock/arrow.png", data_dir)
        self.info_w, self.info_h = widget_size("wdg_info/bg.png", data_dir)
        self.slider_x = (SCREEN_W - self.slider_w) // 2
        self.slider_hidden_y = SCREEN_H - SLIDER_MIN_VISIBLE
        self.slider_shown_y = SCREEN_H - self.slider_h
        self.arrow_rest_x = DEFAULTS[("WDG_UNLOCK", "ArrowX")]
        self.arrow_y = DEFAULTS[("WDG_UNLOCK", "ArrowY")]
        self.arrow_x_max = DEFAULTS[("FONT", "ArrowXMax")]

    def arrow_centre(self, arrow_x=None, slider_y=None):
        arrow_x = self.arrow_rest_x if arrow_x is None else arrow_x
        slider_y = self.slider_shown_y if slider_y is None else slider_y
        return (self.slider_x + arrow_x + self.arrow_w // 2,
                slider_y + self.arrow_y + self.arrow_h // 2)

    def theme_present(self):
        return all(os.path.exists(os.path.join(self.data_dir, name)) for name in STAND_IN_SIZES)


def needs_theme(test):
    """Skips a test that drags widgets while the theme is not there."""
    return unittest.skipUnless(Geometry().theme_present(),
                               "the theme (data/wdg_*) is not there")(test)


FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The settings list's rows, and the ones the tests use.
ROWS = 10
ENABLE_FADE, LIGHT_TIME, LIGHT_UP_KEY = 2, 4, 6
# The keys the page saves, one per row.
SETTINGS_KEYS = [("WDG_INFO", "StartupVisible"), ("WDG_UNLOCK", "StartupVisible"),
                 ("SCREEN", "EnableFade"), ("SCREEN", "LCDOffSeconds"), ("FPS", "LightTime"),
                 ("SETTINGS", "SlideSpeed"), ("SCREEN", "LightUpKey"), ("FONT", "Small"),
                 ("FONT", "Normal"), ("FONT", "Big")]


def saved_settings(changed):
    """{key: text} that a visit saves: the defaults but for the keys in
    changed ({key: value})."""
    def text(value):
        return ("true" if value else "false") if isinstance(value, bool) else str(value)
    return {key: text(changed.get(key, DEFAULTS[key])) for key in SETTINGS_KEYS}


def sdl_shows_pushes_late():
    """Whether the SDL 1.2 that the program runs on (the one this process
    finds) is SDL 1.2 on SDL 2, versions from 1.2.50 on, which shows pushed
    rectangles only at a later pump of its queue: there the program shows
    what it pushed with a frame before it sleeps. A cross build's program
    runs on its sysroot's library, which this process cannot load: taken as
    the classic one."""
    if emulation.emulator():
        return False
    try:
        sdl = ctypes.CDLL("libSDL-1.2.so.0")
    except OSError:
        return False
    sdl.SDL_Linked_Version.restype = ctypes.POINTER(ctypes.c_uint8 * 3)
    return tuple(sdl.SDL_Linked_Version().contents) >= (1, 2, 50)


PUSHES_SHOW_LATE = sdl_shows_pushes_late()


def font_height(path, size):
    """The line height SDL_ttf gives the font: every row of the list is a
    label line over a value line of this height."""
    ttf = ctypes.CDLL(ctypes.util.find_library("SDL_ttf") or "libSDL_ttf-2.0.so.0")
    ttf.TTF_OpenFont.restype = ctypes.c_void_p
    ttf.TTF_OpenFont.argtypes = [ctypes.c_char_p, ctypes.c_int]
    ttf.TTF_FontHeight.argtypes = [ctypes.c_void_p]
    ttf.TTF_CloseFont.argtypes = [ctypes.c_void_p]
    if ttf.TTF_Init() != 0:
        return 0
    font = ttf.TTF_OpenFont(path.encode(), size)
    if not font:
        return 0
    height = ttf.TTF_FontHeight(font)
    ttf.TTF_CloseFont(font)
    return height


class Page:
    """Where things are on the settings page and the soft keyboard with the
    shipped theme and the default font."""

    def __init__(self):
        divider_h = theme_size("settings/delim1.png")[1]
        inset = LAYOUT["kSettingsListInset"]
        self.row_gap = LAYOUT["kListRowGap"]
        self.list_y = divider_h + LAYOUT["kSettingsListTopOffset"]
        self.list_h = LAYOUT["kSettingsListBottom"] - self.list_y
        self.row_inset = inset
        self.row_h = 2 * font_height(FONT_PATH, DEFAULTS[("FONT", "Small")])
        self.content_h = ROWS * self.row_h + (ROWS - 1) * self.row_gap
        self.end_scroll = self.content_h - self.list_h + 2 * inset
        button_w, button_h = theme_size("settings/but.png")
        self.close = (SCREEN_W // 2, LAYOUT["kSettingsButtonY"] + button_h // 2)
        panel_w, panel_h = theme_size("wdg_info/bg.png")
        info_button_h = theme_size("wdg_info/but.png")[1]
        self.panel_strip = (SCREEN_W // 2, 10)
        self.panel_drop = panel_h
        self.settings_button = (SCREEN_W // 2,
                                DEFAULTS[("WDG_INFO", "ButtonY")] + info_button_h // 2)
        keyboard_w, keyboard_h = theme_size("sk/keyb-char.png")
        self.keyboard = ((SCREEN_W - keyboard_w) // 2, SCREEN_H - keyboard_h)
        self.ready = (self.row_h > 0 and button_w > 0 and panel_h > 0 and keyboard_h > 0
                      and info_button_h > 0)

    def row_centre(self, row, scroll=0):
        return (SCREEN_W // 2, self.list_y + self.row_inset + row * (self.row_h + self.row_gap)
                - scroll + self.row_h // 2)

    def key(self, label):
        """Centre of a key of the number layout, by its label."""
        x, y, w, h = KEYS[label]
        return (self.keyboard[0] + x + w // 2, self.keyboard[1] + y + h // 2)

    def digit(self, d):
        return self.key(str(d))

    def backspace(self):
        return self.key("Backspace")

    def enter(self):
        return self.key("Enter")


def tap(script, ms, point):
    script.touch_down(ms, *point)
    script.touch_up(ms + 40, *point)


def open_settings(script, page, ms):
    """Drags the info panel down and releases its settings button; returns
    a time at which the page is open."""
    x, y = page.panel_strip
    script.drag(ms, x, y, [(0, 20)] * ((page.panel_drop + 19) // 20))
    tap(script, ms + 700, page.settings_button)
    return ms + 1200


def scroll_to_end(script, page, ms):
    """A fling upwards; the list glides into its lower hard limit and springs
    back to rest at its end. Returns a time at which it rests."""
    x, y = page.row_centre(1)
    script.drag(ms, x, y, [(0, -1)] * 3 + [(0, -20)] * 5)
    return ms + 2000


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
                 "VORLA_SHIM_PUSHES", "VORLA_BACKLIGHT", "VORLA_DEVICE_DIR", "VORLA_THEME_CONFIG", "LD_PRELOAD"):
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
        env["VORLA_SHIM_PUSHES"] = os.path.join(workdir, "pushes")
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
    argv, env = emulation.command(PROGRAM, env)
    try:
        done = subprocess.run(argv, cwd=SOURCE_DIR, env=env, stdin=subprocess.DEVNULL,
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
                 real_clock=True, script=None, pass_fds=(), cwd=SOURCE_DIR, own_group=False):
        self.workdir = fresh_workdir(name)
        env = program_env(self.workdir, config=config, script=script, shim=shim,
                          real_clock=real_clock, extra=extra_env, videodriver=videodriver)
        self.stdout_path = os.path.join(self.workdir, "stdout")
        self.stderr_path = os.path.join(self.workdir, "stderr")
        argv, env = emulation.command(PROGRAM, env)
        with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(argv, cwd=cwd, env=env,
                                            stdin=subprocess.DEVNULL, stdout=stdout,
                                            stderr=stderr, pass_fds=pass_fds,
                                            preexec_fn=os.setpgrp if own_group else None)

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

    def sleep_state(self):
        """(in its input wait, voluntary context switches) of the program's
        main thread; (False, None) once it has ended."""
        task = "/proc/%d/task/%d/" % (self.process.pid, self.process.pid)
        try:
            with open(task + "syscall") as f:
                syscall = f.read().split()[0]
            with open(task + "status") as f:
                switches = [line for line in f if line.startswith("voluntary_ctxt_switches:")]
        except (FileNotFoundError, ProcessLookupError, IndexError):
            return False, None
        return syscall == str(PPOLL_SYSCALL), switches[0] if switches else None

    def idle(self):
        """Whether the program sleeps in its wait for input and has not woken
        for IDLE_S: it has handled every input and shown what it drew."""
        asleep, switches = self.sleep_state()
        if not asleep:
            return False
        time.sleep(IDLE_S)
        return self.sleep_state() == (True, switches)

    def wait_until_idle(self):
        self.wait_for(self.idle, "sleep in the wait for input")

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


def load_image(path):
    """A screenshot or reference picture (PNG or BMP) as an RGB image."""
    with Image.open(path) as image:
        return image.convert("RGB")


class Difference:
    """How two images of the same size differ: the pixels whose largest
    channel difference is above the tolerance, the largest difference seen,
    and the box around the differing pixels (None when there are none)."""

    def __init__(self, actual, expected, channel_tolerance):
        if actual.size != expected.size:
            raise ValueError("sizes differ: %dx%d against %dx%d" % (actual.size + expected.size))
        channels = ImageChops.difference(actual, expected).split()
        largest_channel = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]),
                                             channels[2])
        self.largest = largest_channel.getextrema()[1]
        self.mask = largest_channel.point(lambda v: 255 if v > channel_tolerance else 0)
        self.differing = self.mask.histogram()[255]
        self.box = self.mask.getbbox()
        self.total = actual.width * actual.height

    def __str__(self):
        where = "" if self.box is None else " in the box (%d, %d)-(%d, %d)" % self.box
        return "%d of %d pixels differ%s (largest channel difference %d)" % (
            self.differing, self.total, where, self.largest)

    def picture(self, expected):
        """The differing pixels in red over a dimmed copy of the expected image."""
        red = Image.new("RGB", expected.size, (255, 0, 0))
        return Image.composite(red, expected.point(lambda v: v // 3), self.mask)


def check_screenshot(test, actual_path, name, channel_tolerance=8, max_differing=40,
                     source=False):
    """Compares a screenshot with tests/reference/e2e_<name>.png: at most
    max_differing pixels may differ by more than channel_tolerance in a
    channel. Each reference has one source test; with
    VORLA_UPDATE_REFERENCES=1 its screenshot becomes the reference instead,
    while the other tests using that reference still compare."""
    actual = load_image(actual_path)
    reference = reference_path(name)
    if UPDATE_REFERENCES and source:
        os.makedirs(REFERENCE_DIR, exist_ok=True)
        actual.save(reference)
        print("updated %s" % reference)
        return
    test.assertTrue(os.path.exists(reference),
                    "no reference %s; create it with VORLA_UPDATE_REFERENCES=1" % reference)
    expected = load_image(reference)
    difference = Difference(actual, expected, channel_tolerance)
    if difference.differing > max_differing:
        base = os.path.splitext(actual_path)[0]
        actual.save(base + ".actual.png")
        difference.picture(expected).save(base + ".diff.png")
        test.fail("screenshot %s does not match %s: %s (see %s.actual.png, %s.diff.png)"
                  % (name, reference, difference, base, base))


def screenshot_differs(test, a_path, b_path, channel_tolerance=8, min_differing=20):
    """Asserts that two screenshots show something different."""
    difference = Difference(load_image(a_path), load_image(b_path), channel_tolerance)
    test.assertGreater(difference.differing, min_differing,
                       "%s and %s look the same" % (a_path, b_path))


class VirtualDisplay(Xvfb):
    """A virtual X server of its own, with the pointer, keyboard and
    screenshots of xdotool and ImageMagick. The program's window opens at
    the screen's origin, so screen coordinates are the program's."""

    TOOLS = ("Xvfb", "xdotool", "import")

    @classmethod
    def available(cls):
        return all(shutil.which(tool) for tool in cls.TOOLS)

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


def wait_for_screen(test, started, display, name):
    """Once the program sleeps in its wait for input, with every input
    handled, the window must show the reference e2e_<name>.png: what the
    program pushed is on the display before it sleeps."""
    started.wait_until_idle()
    path = os.path.join(started.workdir, "%s.png" % name)
    display.screenshot(path)
    check_screenshot(test, path, name)
