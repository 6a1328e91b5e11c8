#!/usr/bin/env python3
"""Checks a `vorla` package of the host's architecture as installed: unpacks
it into a temporary root (dpkg -x), runs the installed launcher from another
directory on SDL's dummy driver and ends it with SIGTERM. The banner is
printed and nothing else (every theme image was found), the display is
restored and the exit status is 1. The installed files name nothing of the
source or build tree, and the package depends on every library package the
program and its wallpaper helper link against, at a version at least as new as dpkg-shlibdeps asks.

    test_installed_package.py build/packages/vorla_1.0_amd64.deb
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEB = ""
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BANNER = re.compile(r"\n Application:\tVorla\n Version:\tv\.\d+\.\d+\n Author:\t[^\n]+\n"
                    r" Build:\t\t\d\d\.\d\d\.\d{4}\n\n")
GUARD_S = 60


def field(deb, name):
    return subprocess.run(["dpkg-deb", "--field", deb, name], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.strip()


def relations(text):
    """A Depends list as {package: minimum version or ""} ("libc6 (>= 2.34)")."""
    found = {}
    for part in text.split(","):
        name, _, version = part.strip().partition(" ")
        found[name] = version.strip("()").replace(">=", "").strip()
    return found


def at_least(declared, needed):
    """Whether the declared minimum version is at least the needed one: a
    build may need an older version of a library than the one declared."""
    return subprocess.run(["dpkg", "--compare-versions", declared, "ge", needed]).returncode == 0


def check_depends_cover_shlibdeps(test, deb, package, programs):
    """Checks that the package's Depends names every package dpkg-shlibdeps
    asks for the programs, at a version at least as new."""
    with tempfile.TemporaryDirectory() as tree:
        os.makedirs(os.path.join(tree, "debian"))
        with open(os.path.join(tree, "debian", "control"), "w") as f:
            f.write("Source: vorla\n\nPackage: %s\nArchitecture: any\n" % package)
        found = subprocess.run(["dpkg-shlibdeps", "-O"] + programs, cwd=tree, check=True,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True).stdout
    needed = relations(found.split("=", 1)[1])
    declared = relations(field(deb, "Depends"))
    for name, version in needed.items():
        test.assertIn(name, declared)
        if version:
            test.assertTrue(declared[name] and at_least(declared[name], version),
                            "%s: declared %r, needs %r" % (name, declared[name], version))


def handles_sigterm(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)))
    except FileNotFoundError:
        pass
    return False


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class InstalledPackage(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vorla-package-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.root])
        subprocess.run(["dpkg", "-x", DEB, self.root], check=True)

    def test_the_launcher_runs_the_program_with_its_theme(self):
        work = os.path.join(self.root, "work")
        os.makedirs(os.path.join(work, "config"))
        trace = os.path.join(work, "device.trace")
        env = {name: value for name, value in os.environ.items()
               if not name.startswith(("VORLA_", "LD_PRELOAD", "SDL_"))}
        env.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
                    "VORLA_CONFIG_DIR": os.path.join(work, "config"),
                    "VORLA_DEVICE_TRACE": trace,
                    "VORLA_USB_STATUS": os.path.join(work, "no-usb-status")})
        with open(os.path.join(work, "stdout"), "wb") as stdout:
            program = subprocess.Popen([os.path.join(self.root, "usr", "bin", "vorla")],
                                       cwd="/", env=env, stdin=subprocess.DEVNULL,
                                       stdout=stdout, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + GUARD_S
        while not (handles_sigterm(program.pid) and "backlight 100" in read(trace)):
            if program.poll() is not None or time.monotonic() > deadline:
                program.kill()
                self.fail("the program did not start: %r" % read(os.path.join(work, "stdout")))
            time.sleep(0.05)
        time.sleep(0.5)  # a few frames of the lock screen
        program.send_signal(signal.SIGTERM)
        status = program.wait(timeout=GUARD_S)
        output = read(os.path.join(work, "stdout"))
        self.assertEqual(1, status, output)
        self.assertTrue(BANNER.fullmatch(output), "more than the banner: %r" % output)
        # The orderly way out: a pulse (its real length varies), display on,
        # normal LCD sleep time, backlight.
        ending = read(trace).splitlines()[-5:]
        self.assertTrue(ending[0].startswith("vibrate "), ending)
        self.assertEqual(["screen on", "lcd-sleep 30", "backlight 100", "backlight 100"],
                         ending[1:])

    def test_the_installed_files_name_neither_source_nor_build_tree(self):
        found = subprocess.run(["grep", "-rl", SOURCE_DIR, self.root],
                               stdout=subprocess.PIPE, text=True).stdout.split()
        self.assertEqual([], found)

    def test_the_package_depends_on_every_library_it_links(self):
        programs = [os.path.join(self.root, "usr", "libexec", "vorla", name)
                    for name in ("vorla", "vorla-wallpaper")]
        check_depends_cover_shlibdeps(self, DEB, "vorla", programs)


if __name__ == "__main__":
    DEB = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
