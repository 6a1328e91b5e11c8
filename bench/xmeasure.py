"""Measuring a program from the user's side under a virtual X server: real
key presses through XTest, the first changed frame through the DAMAGE
extension, wake-ups, processor time and memory from /proc. Shared by
bench/run and bench/peers. Needs Xvfb and the X client libraries (libX11,
libXtst, libXdamage; xdotool brings them)."""

import ctypes
import ctypes.util
import os
import re
import select
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "support"))
import virtual_x  # noqa: E402

# The benchmarks' virtual X server is the whole-program tests' one.
Xvfb = virtual_x.Xvfb


def _library(name, soname):
    return ctypes.CDLL(ctypes.util.find_library(name) or soname)


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class Screen:
    """One client connection that presses keys with XTest and sees every
    change of the screen's contents with DAMAGE (the root window and all
    the windows on it)."""

    def __init__(self, display):
        self.x11 = _library("X11", "libX11.so.6")
        self.xtst = _library("Xtst", "libXtst.so.6")
        self.damage_lib = _library("Xdamage", "libXdamage.so.1")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XConnectionNumber", "XPending", "XFlush"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.damage_lib.XDamageQueryExtension.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self.damage_lib.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.damage_lib.XDamageCreate.restype = ctypes.c_ulong
        self.damage_lib.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                    ctypes.c_ulong, ctypes.c_ulong]
        deadline = time.monotonic() + 30
        self.dpy = None
        while not self.dpy:
            self.dpy = self.x11.XOpenDisplay(display.encode())
            if not self.dpy:
                if time.monotonic() > deadline:
                    raise RuntimeError("cannot open display %s" % display)
                time.sleep(0.1)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage_lib.XDamageQueryExtension(self.dpy, ctypes.byref(event_base),
                                                     ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value  # XDamageNotify is the first event
        raw_rectangles = 0
        self.damage = self.damage_lib.XDamageCreate(
            self.dpy, self.x11.XDefaultRootWindow(self.dpy), raw_rectangles)
        self.x11.XSync(self.dpy, 0)
        self.fd = self.x11.XConnectionNumber(self.dpy)

    def _changes(self):
        """Reads every queued event; the number of screen changes among them."""
        changes = 0
        event = _XEvent()
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type == self.damage_notify:
                changes += 1
        return changes

    def drain(self):
        self.x11.XSync(self.dpy, 0)
        self._changes()

    def wait_change(self, timeout):
        """Monotonic time of the next change of the screen, or None."""
        deadline = time.monotonic() + timeout
        while True:
            if self._changes():
                return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def changes_until_quiet(self, seconds, guard=30):
        """The number of changes of the screen (X updates) until it has not
        changed for `seconds`."""
        count = 0
        deadline = time.monotonic() + guard
        while time.monotonic() < deadline:
            changes = self._changes()
            count += changes
            if not changes and not select.select([self.fd], [], [], seconds)[0]:
                break
        return count

    def quiet_for(self, seconds, guard=30):
        """Waits until the screen has not changed for `seconds`."""
        deadline = time.monotonic() + guard
        while time.monotonic() < deadline:
            if self.wait_change(seconds) is None:
                return True
        return False

    def key(self, name, press=True, release=True):
        """Presses (and releases) a key; the monotonic time of the press."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        at = time.monotonic()
        if press:
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        if release:
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)
        return at

    def pointer(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, 0, x, y, 0)
        self.x11.XFlush(self.dpy)

    def button(self, press):
        """Presses (or releases) the first pointer button."""
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if press else 0, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


def key_latency(screen, key, reset_key=None, quiet_s=1.5, settle_s=0.0, trials=5):
    """Median time from a key press to the next change of the screen,
    pressed once the screen has been still for quiet_s and then settle_s
    more (a still lit screen shows no changes either: settle_s lets a
    display that goes dark after quiet_s be surely dark). reset_key, if
    given, is pressed after each trial once the screen is still again.
    None if the screen never changed."""
    values = []
    for _ in range(trials):
        screen.quiet_for(quiet_s)
        time.sleep(settle_s)
        screen.drain()
        at = screen.key(key)
        changed = screen.wait_change(5)
        if changed is not None:
            values.append(changed - at)
        if reset_key:
            screen.quiet_for(quiet_s)
            screen.key(reset_key)
    return statistics.median(values) if values else None


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        found = re.search(r"^%s:\s+(\d+)" % name, f.read(), re.M)
    return int(found.group(1)) if found else 0


def switches(pid):
    """Voluntary plus involuntary context switches of every thread: each is
    one time the process went to sleep or was put aside."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            text = f.read()
        total += sum(int(n) for n in re.findall(r"ctxt_switches:\s+(\d+)", text))
    return total


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_rates(pids, seconds):
    """Wake-ups per second and processor share of each process over the same
    `seconds`."""
    before = [(switches(p), cpu_seconds(p)) for p in pids]
    time.sleep(seconds)
    after = [(switches(p), cpu_seconds(p)) for p in pids]
    return [((a[0] - b[0]) / seconds, (a[1] - b[1]) / seconds) for a, b in zip(after, before)]


def memory_kib(pid):
    """Resident, private (clean + dirty), private dirty (the pages the process
    wrote itself: its heap and surfaces, no library code that happens to be
    mapped by nobody else), its own private memory (see own_file_clean_kib)
    and peak resident memory, in KiB."""
    with open("/proc/%d/smaps_rollup" % pid) as f:
        text = f.read()

    def field(name):
        return int(re.search(r"^%s:\s+(\d+) kB" % name, text, re.M).group(1))

    dirty = field("Private_Dirty")
    return {"rss": field("Rss"), "private": field("Private_Clean") + dirty, "dirty": dirty,
            "own": dirty + own_file_clean_kib(pid), "hwm": status_field(pid, "VmHWM")}


def own_file_clean_kib(pid):
    """The clean private pages of the program's own file. With the pages it
    wrote (Private_Dirty) they make the private memory that does not depend
    on what else runs: a library's clean pages count as private only while
    no other process maps them."""
    program = os.readlink("/proc/%d/exe" % pid)
    total = 0
    in_program = False
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                in_program = len(head) >= 6 and head[5] == program
            elif in_program and head[0] == "Private_Clean:":
                total += int(head[1])
    return total

