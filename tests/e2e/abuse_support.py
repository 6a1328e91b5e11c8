"""Helpers of the whole-program tests under abuse (test_abuse_*.py): where
the fault-injection tools are built, a scripted session that goes through
every screen, and running the program in a directory of its own (a theme of
its own under data/)."""

import os
import struct
import subprocess

import emulation
import vorla_e2e
from vorla_e2e import (ENABLE_FADE, KEY_CALL, KEY_OK, LIGHT_TIME, LIGHT_UP_KEY, Page, Run, open_settings,
                       program_env, tap)

# The shim lives in <build>/tests/e2e/shim; the fault tools in <build>/tests/faults.
FAULTS_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(vorla_e2e.SHIM))),
                          "faults")
FAULTS_LIBRARY = os.path.join(FAULTS_DIR, "libvorla_faults.so")
CONFIG_SAVER = os.path.join(FAULTS_DIR, "vorla_config_saver")


def whole_session(script, ms=300, unlock=True, edit_number=True):
    """Visits the settings page (a yes/no row, a number typed on the soft
    keyboard, a key capture), closes it, wakes the screen, then drags the
    bottom panel up and the arrow to the end. A quit follows later, for the case that the unlock
    cannot happen. Returns the time of that quit."""
    page = Page()
    ms = open_settings(script, page, ms)
    tap(script, ms + 200, page.row_centre(ENABLE_FADE))
    if edit_number:
        tap(script, ms + 600, page.row_centre(LIGHT_TIME))
        keys_at = ms + 2600
        for i, point in enumerate([page.backspace(), page.digit(7), page.enter()]):
            tap(script, keys_at + 200 * i, point)
        ms = keys_at + 1500
    else:
        ms += 1000
    tap(script, ms, page.row_centre(LIGHT_UP_KEY))  # the light-up key row, if it shows there
    script.key_down(ms + 500, KEY_CALL).key_up(ms + 550, KEY_CALL)
    tap(script, ms + 1000, page.close)
    # Touches that do nothing keep nothing lit: where the theme hides the
    # settings button, the page's taps fell on bare wallpaper and the screen
    # may have gone dark. The owner wakes it with the light-up key, the one
    # the capture made it or the one before.
    for i, key in enumerate((KEY_OK, KEY_CALL)):
        script.key_down(ms + 1500 + 200 * i, key).key_up(ms + 1550 + 200 * i, key)
    ms += 3000
    if unlock:
        ms = unlock_gesture(script, ms)
    quit_at = ms + 5000
    script.quit(quit_at)
    return quit_at


def unlock_gesture(script, ms, geometry=None):
    """Bottom panel up, then the arrow to the right end. Returns the time
    after it."""
    g = geometry or vorla_e2e.Geometry()
    script.drag(ms, 120, 319 - 2, [(0, -10)] * ((g.slider_h + 9) // 10))
    ms += 1500
    x, y = g.arrow_centre()
    script.drag(ms, x, y, [(15, 0)] * 16)
    return ms + 600


def run_in(workdir, cwd, script, config=None, extra_env=None, preload=()):
    """Runs the program in cwd (whose data/ is its theme) to its end."""
    env = program_env(workdir, config=config, script=script, extra=extra_env)
    if preload:
        env["LD_PRELOAD"] = " ".join([vorla_e2e.SHIM] + list(preload))
    argv, env = emulation.command(vorla_e2e.PROGRAM, env)
    done = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=vorla_e2e.HANG_GUARD_S)
    run = Run(workdir, done.returncode, done.stdout.decode("latin-1", "replace"))
    run.stderr = done.stderr.decode("latin-1", "replace")
    return run


def ended_at(run):
    """The program's clock when it ended, from the shim's statistics."""
    for line in vorla_e2e.read_lines(run.path("shim.stats")):
        if line.startswith("ticks "):
            return int(line.split()[1])
    return None


def hostile_pcx(path, size=10000):
    """An 8-bit PCX of size x size pixels in runs of 63 bytes; decoded, it
    would show grey."""
    header = struct.pack("<BBBBhhhhhh48sBBhh58s", 10, 5, 1, 8, 0, 0, size - 1, size - 1, 72,
                         72, b"", 0, 1, size, 1, b"")
    row = (b"\xff\xb0" * (size // 63)) + bytes([0xc0 | size % 63, 0xb0])
    with open(path, "wb") as f:
        f.write(header)
        for _ in range(size):
            f.write(row)
        f.write(b"\x0c" + bytes(i for i in range(256) for _ in range(3)))
