"""What a user meets first: the two options that answer and end, a start
without any display, and one line on standard error for each theme image,
font or wallpaper that is missing."""

import os
import re
import shutil
import subprocess
import unittest

import emulation
import vorla_e2e
from vorla_e2e import (BANNER, DATA_DIR, QUIT_TRACE, SOURCE_DIR, START_TRACE, Page, Run,
                       Script, fresh_workdir, open_settings, program_env, tap)


def run_with(name, args=(), cwd=SOURCE_DIR, script=None, config=None, extra_env=None,
             videodriver="dummy", drop=(), workdir=None):
    """Runs the program with args to its end, in workdir if given (else a
    fresh one); `drop` names variables taken out of its environment."""
    workdir = workdir or fresh_workdir("first-start/" + name)
    env = program_env(workdir, config=config, script=script, extra=extra_env,
                      videodriver=videodriver)
    for variable in drop:
        env.pop(variable, None)
    argv, env = emulation.command(vorla_e2e.PROGRAM, env, args)
    done = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=vorla_e2e.HANG_GUARD_S)
    return Run(workdir, done.returncode, done.stdout.decode("latin-1", "replace"),
               done.stderr.decode("latin-1", "replace"))


def vorla_lines(run):
    return [line for line in run.stderr.splitlines() if line.startswith("vorla: ")]


class Options(unittest.TestCase):
    def test_help_and_version_answer_and_touch_nothing(self):
        version = re.compile(r"Vorla v\.1\.0 \(built \d\d\.\d\d\.\d{4}\)\n")
        cases = [("--help", "usage"), ("-h", "usage"), ("--version", "version"),
                 ("-v", "version")]
        for word, answer in cases:
            with self.subTest(word):
                run = run_with("option" + word, [word, "--platform-argument"],
                               script=Script().quit(300))
                self.assertEqual(0, run.returncode, run.describe())
                self.assertEqual("", run.stderr)
                if answer == "usage":
                    self.assertTrue(run.stdout.startswith(
                        "Usage: vorla [-h | --help | -v | --version]\n"), run.stdout)
                    for needed in ("~/.config/vorla/config", "VORLA_CONFIG_DIR",
                                   "SDL_VIDEODRIVER", "vorla(1)"):
                        self.assertIn(needed, run.stdout)
                else:
                    self.assertTrue(version.fullmatch(run.stdout), repr(run.stdout))
                # No banner, no device request, no file written.
                self.assertNotIn("Application:", run.stdout)
                self.assertFalse(os.path.exists(run.path("device.trace")))
                self.assertEqual([], os.listdir(run.path("config")))

    def test_any_other_argument_starts_the_lock_screen(self):
        for args in (["--unknown"], ["-x", "--help"], ["-qws"]):
            with self.subTest(" ".join(args)):
                run = run_with("other" + "".join(args), args, script=Script().quit(300))
                self.assertEqual(1, run.returncode, run.describe())
                self.assertTrue(BANNER.fullmatch(run.stdout), repr(run.stdout))
                self.assertEqual(START_TRACE + QUIT_TRACE, run.trace)


class Launcher(unittest.TestCase):
    """The installed layout: bin/vorla (the launcher), libexec/vorla/vorla
    and share/vorla/data, here with the program and the theme linked in."""

    def setUp(self):
        if emulation.emulator():
            self.skipTest("the launcher starts the program without the emulator")
        launcher = os.path.join(os.path.dirname(vorla_e2e.PROGRAM), "vorla-launcher")
        self.root = os.path.join(fresh_workdir("first-start/launcher"), "usr")
        for directory in ("bin", "libexec/vorla", "share/vorla"):
            os.makedirs(os.path.join(self.root, directory))
        shutil.copy(launcher, os.path.join(self.root, "bin", "vorla"))
        os.chmod(os.path.join(self.root, "bin", "vorla"), 0o755)
        os.symlink(os.path.abspath(vorla_e2e.PROGRAM),
                   os.path.join(self.root, "libexec", "vorla", "vorla"))

    def launch(self, *args):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        return subprocess.run([os.path.join(self.root, "bin", "vorla")] + list(args), cwd="/",
                              env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)

    def test_the_options_answer_without_a_theme_and_a_start_without_one_fails(self):
        for word in ("--help", "-h", "--version", "-v"):
            with self.subTest(word):
                done = self.launch(word)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertTrue(done.stdout.startswith("Usage: vorla" if "h" in word
                                                       else "Vorla v.1.0"), done.stdout)
        done = self.launch()
        self.assertEqual(2, done.returncode)
        self.assertRegex(done.stderr, r"^vorla: not started: the program or its theme is missing")

    def test_the_manual_page_names_every_option_the_usage_gives(self):
        usage = self.launch("--help").stdout
        options = re.findall(r"^  (-\w), (--\w+) ", usage, re.M)
        self.assertEqual([("-h", "--help"), ("-v", "--version")], options)
        with open(os.path.join(SOURCE_DIR, "packaging", "vorla.1")) as f:
            page = f.read()
        synopsis = page[page.index(".SH SYNOPSIS"):page.index(".SH DESCRIPTION")]
        listed = page[page.index(".SH OPTIONS"):page.index(".SH KEYS")]
        for short, long in options:
            for text in (synopsis, listed):
                self.assertIn(short.replace("-", "\\-"), text)
                self.assertIn(long.replace("-", "\\-"), text)
        self.assertIn(".SH SEE ALSO", page)


# A start without a display: no X or Wayland server, and a frame buffer
# device that does not exist, so that no test opens this machine's own.
NO_DISPLAY = ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")
NO_FRAMEBUFFER = {"SDL_FBDEV": "/nonexistent"}


class NoDisplay(unittest.TestCase):
    def setUp(self):
        if vorla_e2e.sdl_shows_pushes_late() and os.path.exists("/dev/dri"):
            # SDL 2's KMS/DRM driver would open this machine's /dev/dri.
            self.skipTest("sdl12-compat with a /dev/dri of this machine")

    def test_without_a_display_the_start_fails_at_once_naming_what_it_looked_for(self):
        run = run_with("no-display", videodriver=None, drop=NO_DISPLAY,
                       extra_env=NO_FRAMEBUFFER, script=Script().quit(300))
        self.assertEqual(2, run.returncode, run.describe())
        drivers = ("x11", "wayland", "kmsdrm") if vorla_e2e.sdl_shows_pushes_late() else (
            "x11", "fbcon")
        looked = ", ".join(r"%s \(.+\)" % d for d in drivers)
        self.assertEqual(1, len(vorla_lines(run)), run.stderr)
        self.assertRegex(vorla_lines(run)[0],
                         r"^vorla: not started: Failed initializing SDL Video: no display found; "
                         r"looked for %s\.$" % looked)
        self.assertEqual(START_TRACE + QUIT_TRACE, run.trace)

    def test_a_named_driver_is_tried_as_named_and_alone(self):
        run = run_with("named-x11", videodriver="x11", drop=("DISPLAY", "WAYLAND_DISPLAY"),
                       extra_env=NO_FRAMEBUFFER, script=Script().quit(300))
        self.assertEqual(2, run.returncode, run.describe())
        self.assertRegex(run.stderr,
                         r"(?m)^vorla: not started: Failed initializing SDL Video\. \(SDL: .+\)$")
        self.assertNotIn("looked for", run.stderr)


class MissingFiles(unittest.TestCase):
    def test_started_elsewhere_with_no_font_each_missing_file_is_named_once(self):
        # Started in a directory without data/, with a font that is not
        # there: the clock, the info panel and its status line all ask for
        # the font.
        workdir = fresh_workdir("first-start/elsewhere")
        elsewhere = os.path.join(workdir, "elsewhere")
        os.makedirs(elsewhere)
        font = os.path.join(workdir, "no-such-font.ttf")
        run = run_with("elsewhere", cwd=elsewhere, script=Script().quit(2500),
                       config={("FONT", "Path"): font}, workdir=workdir)
        self.assertEqual(1, run.returncode, run.describe())
        lines = vorla_lines(run)
        self.assertEqual(len(lines), len(set(lines)), "\n".join(lines))
        self.assertIn("vorla: font %s not found: no text" % font, lines)
        self.assertIn("vorla: wallpaper data/wallpaper.png cannot be loaded: black", lines)
        images = [line for line in lines if line.startswith("vorla: theme image ")]
        for name in ("wdg_clock/bg.png", "wdg_info/bg.png", "wdg_info/but.png",
                     "wdg_unlock/bg.png", "wdg_unlock/arrow.png"):
            self.assertIn("vorla: theme image data/%s not found" % name, images)
        for line in images:
            self.assertRegex(line, r"^vorla: theme image data/\S+\.png not found$")
        self.assertEqual(len(lines), 2 + len(images), "\n".join(lines))

    def test_an_image_asked_for_at_every_visit_is_named_once(self):
        # The settings page and the soft keyboard load their images at each
        # visit; the page is opened twice, a number edited on each.
        workdir = fresh_workdir("first-start/visits")
        root = os.path.join(workdir, "root")
        shutil.copytree(DATA_DIR, os.path.join(root, "data"))
        for name in ("settings/bg.png", "sk/keyb-num.png"):
            os.remove(os.path.join(root, "data", name))
        page = Page()
        script = Script()
        ms = 400
        for _ in range(2):
            ms = open_settings(script, page, ms)
            tap(script, ms + 300, page.row_centre(3))
            tap(script, ms + 1500, page.enter())
            tap(script, ms + 3000, page.close)
            ms += 5000
        script.quit(ms)
        run = run_with("visits", cwd=root, script=script,
                       config={("FPS", "LightTime"): 600}, workdir=workdir)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(["vorla: theme image data/settings/bg.png not found",
                          "vorla: theme image data/sk/keyb-num.png not found"],
                         sorted(vorla_lines(run)))
        # The keyboard's image was asked for at both visits, and the page
        # saved its values on closing.
        self.assertEqual(2, run.stdout.count("Could not load the image: data/sk/keyb-num.png"),
                         run.stdout)
        self.assertEqual("25", run.config.get(("SETTINGS", "SlideSpeed")))

    def test_an_unreadable_theme_image_cannot_be_loaded_and_a_whole_theme_says_nothing(self):
        root = os.path.join(fresh_workdir("first-start/unreadable-theme"), "root")
        shutil.copytree(DATA_DIR, os.path.join(root, "data"))
        with open(os.path.join(root, "data", "wdg_clock", "bg.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n not a picture")
        cases = [("unreadable", root, ["vorla: theme image data/wdg_clock/bg.png cannot be "
                                       "loaded"]),
                 ("whole theme", SOURCE_DIR, [])]
        for label, cwd, expected in cases:
            with self.subTest(label):
                run = run_with(label.replace(" ", "-"), cwd=cwd, script=Script().quit(300))
                self.assertEqual(1, run.returncode, run.describe())
                self.assertEqual(expected, vorla_lines(run))


if __name__ == "__main__":
    unittest.main()
