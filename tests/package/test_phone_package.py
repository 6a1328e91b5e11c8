#!/usr/bin/python3
"""The phone package (vorla-phone) of either architecture, unpacked into a
temporary root (dpkg -x): it holds the phone build with vorla-console, both
manual pages, the systemd unit and the udev rule; it conflicts with the
desktop package; its program is hardened as Debian's flags make it (PIE,
bind-now, read-only relocations, the stack protector, fortified functions);
its unit passes systemd-analyze verify and has what makes it work (enabled
with [Install], the unlock a success, started again after a failure within
a start limit, the journal for standard error, the console's capability,
the out-of-memory score); vorla-console refuses a console it cannot read
with status 2, a failed start. On amd64 its dependencies are at least what
dpkg-shlibdeps asks. Nothing here starts the program on this machine's
console: that runs in the boot test's guest (tools/device-test).

    test_phone_package.py build/packages/vorla-phone_1.0_armel.deb
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from test_installed_package import check_depends_cover_shlibdeps, field, relations

DEB = ""
FILES = ["usr/bin/vorla", "usr/bin/vorla-console", "usr/libexec/vorla/vorla",
         "usr/libexec/vorla/vorla-wallpaper",
         "usr/share/vorla/data/wallpaper.png", "usr/share/man/man1/vorla.1.gz",
         "usr/share/man/man1/vorla-console.1.gz", "lib/systemd/system/vorla.service",
         "lib/udev/rules.d/60-vorla.rules", "usr/share/doc/vorla-phone/copyright",
         "usr/share/lintian/overrides/vorla-phone"]
PROGRAM = "usr/libexec/vorla/vorla"
HELPER = "usr/libexec/vorla/vorla-wallpaper"
UNIT = "lib/systemd/system/vorla.service"
RULE = "lib/udev/rules.d/60-vorla.rules"
# A udev rule's part: KEY, KEY{attribute}, an operator and a quoted value.
RULE_PART = re.compile(r'\s*[A-Z_]+(\{[^}]+\})?\s*(==|!=|\+=|-=|:=|=)\s*"[^"]*"\s*')


def readelf(*arguments):
    return subprocess.run(["readelf"] + list(arguments), check=True, stdout=subprocess.PIPE,
                          text=True).stdout


def unit_settings(path):
    """(section, key) -> [values] of a unit file."""
    settings, section = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif line and not line.startswith("#") and "=" in line:
                key, value = line.split("=", 1)
                settings.setdefault((section, key), []).append(value)
    return settings


class PhonePackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="vorla-phone-")
        subprocess.run(["dpkg-deb", "-x", DEB, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.root, name)

    def test_it_holds_the_phone_build_and_its_start_and_conflicts_with_the_desktop_package(self):
        for name in FILES:
            self.assertTrue(os.path.isfile(self.path(name)), name)
        self.assertEqual("vorla-phone", field(DEB, "Package"))
        self.assertEqual("vorla", field(DEB, "Conflicts"))
        # The linux layer reads input through libevdev; the desktop build does not.
        self.assertIn("libevdev2", relations(field(DEB, "Depends")))

    def test_the_program_and_its_helper_are_hardened(self):
        for binary in (PROGRAM, HELPER):
            path = self.path(binary)
            header = readelf("-h", path)
            dynamic = readelf("-d", path)
            symbols = readelf("--dyn-syms", "-W", path)
            checks = [
                ("PIE", "DYN (Position-Independent Executable" in header),
                ("bind-now", re.search(r"\(FLAGS\).*\bBIND_NOW\b", dynamic) is not None),
                ("read-only relocations", "GNU_RELRO" in readelf("-l", "-W", path)),
                ("stack protector", "__stack_chk_fail" in symbols),
                ("fortified functions", re.search(r"__\w+_chk\b", symbols.replace(
                    "__stack_chk_fail", "")) is not None),
            ]
            for name, hardened in checks:
                with self.subTest(binary=binary, check=name):
                    self.assertTrue(hardened, name)

    def test_the_unit_verifies_and_has_what_makes_it_work(self):
        # systemd-analyze checks the program the unit starts: the unpacked one.
        with tempfile.TemporaryDirectory() as work:
            unit = os.path.join(work, "vorla.service")
            with open(self.path(UNIT)) as f, open(unit, "w") as out:
                out.write(f.read().replace("ExecStart=/", "ExecStart=%s/" % self.root))
            checked = subprocess.run(["systemd-analyze", "verify", "--man=no", unit],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual((0, ""), (checked.returncode, checked.stdout))
        settings = unit_settings(self.path(UNIT))
        wanted = [
            (("Install", "WantedBy"), "multi-user.target"),
            (("Service", "ExecStart"), "/usr/bin/vorla-console"),
            (("Service", "SuccessExitStatus"), "1"),
            (("Service", "Restart"), "on-failure"),
            (("Unit", "StartLimitIntervalSec"), "60"),
            (("Unit", "StartLimitBurst"), "5"),
            (("Service", "StandardInput"), "tty"),
            (("Service", "TTYPath"), "/dev/tty1"),
            (("Service", "StandardError"), "journal"),
            (("Service", "AmbientCapabilities"), "CAP_SYS_TTY_CONFIG"),
            (("Service", "SupplementaryGroups"), "video input tty"),
            (("Service", "OOMScoreAdjust"), "-1000"),
        ]
        for key, value in wanted:
            with self.subTest(key[1]):
                self.assertEqual([value], settings.get(key))

    def test_every_line_of_the_udev_rule_is_a_rule(self):
        with open(self.path(RULE)) as f:
            text = f.read().replace("\\\n", "")
        rules = [line for line in text.splitlines() if line.strip() and not line.startswith("#")]
        self.assertTrue(rules)
        for rule in rules:
            with self.subTest(rule):
                self.assertTrue(all(RULE_PART.fullmatch(part) for part in rule.split(",")), rule)
        self.assertIn('SUBSYSTEM=="backlight"', text)
        self.assertIn('SUBSYSTEM=="leds"', text)

    def test_vorla_console_refuses_a_console_it_cannot_read_as_a_failed_start(self):
        env = dict(os.environ, VORLA_TTY=os.path.join(self.root, "no-such-tty"), VORLA_LOG="",
                   VORLA_LAUNCHER="/bin/false")
        done = subprocess.run([self.path("usr/bin/vorla-console")], env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=30)
        self.assertEqual(2, done.returncode, done.stderr)
        self.assertIn("vorla-console: cannot read %s" % env["VORLA_TTY"], done.stderr)
        self.assertFalse(os.path.exists(env["VORLA_TTY"]), "no file made in the console's place")

    def test_its_dependencies_are_what_dpkg_shlibdeps_asks(self):
        if field(DEB, "Architecture") != subprocess.run(
                ["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True).stdout.strip():
            self.skipTest("dpkg-shlibdeps knows this machine's libraries only")
        check_depends_cover_shlibdeps(self, DEB, "vorla-phone",
                                      [self.path(PROGRAM), self.path(HELPER)])


if __name__ == "__main__":
    DEB = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
