"""A FIFO in place of each data file the program reads, in real time: the
wallpaper (through the theme table's WallPaper path), the theme table
itself, the USB status file, the font (FONT / Path), the configuration file,
and theme images loaded in the middle of a session (the settings page's
background, the soft keyboard's images). Each counts as missing: the program
starts or stays responsive, and SIGTERM still ends it in order within a
second."""

import os
import shutil
import signal
import stat
import time
import unittest

from vorla_e2e import (LIGHT_TIME, QUIT_TRACE, SOURCE_DIR, Page, Script, Started, open_settings,
                       tap)


def theme_table(path, wallpaper):
    with open(path, "w") as f:
        f.write("[THEME_CONFIG_TABLE]\nWallPaper = %s\n" % wallpaper)


def session_script():
    """Opens the settings page and a number on the soft keyboard; marks
    'ready' once the keyboard is up."""
    page = Page()
    script = Script()
    ms = open_settings(script, page, 300)
    tap(script, ms + 200, page.row_centre(LIGHT_TIME))
    return script.mark(ms + 2000, "ready")


def config_dir(workdir):
    path = os.path.join(workdir, "fifo-config")
    os.makedirs(path)
    os.mkfifo(os.path.join(path, "config"))
    return path


class FifoInPlaceOfADataFile(unittest.TestCase):
    def run_with_fifo(self, label, place):
        """place(workdir, fifo) sets the FIFO up and returns the keyword
        arguments of Started."""
        workdir = os.path.join(os.environ.get("VORLA_E2E_WORK", "/tmp"), "fifo-" + label)
        shutil.rmtree(workdir, ignore_errors=True)
        os.makedirs(workdir)
        fifo = os.path.join(workdir, "fifo")
        os.mkfifo(fifo)
        kwargs = place(workdir, fifo)
        kwargs.setdefault("script", Script().mark(300, "ready"))
        started = Started("fifo-run-" + label, **kwargs)
        started.wait_for_trace("mark ready", count=1)
        sent = time.monotonic()
        started.process.send_signal(signal.SIGTERM)
        run = started.finish()
        self.assertLess(time.monotonic() - sent, 1.0, run.describe())
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):], run.describe())
        if "VORLA_CONFIG_DIR" in kwargs.get("extra_env", {}):
            # A configuration file that is a FIFO is read as empty and never
            # written: it is still a FIFO.
            config = os.path.join(kwargs["extra_env"]["VORLA_CONFIG_DIR"], "config")
            self.assertTrue(stat.S_ISFIFO(os.stat(config).st_mode))
        else:
            self.assertIn(("WDG_CLOCK", "Y"), run.config, run.describe())

    def test_a_fifo_counts_as_missing_everywhere(self):
        def copied_theme(workdir, fifo, name):
            root = os.path.join(workdir, "root")
            shutil.copytree(os.path.join(SOURCE_DIR, "data"), os.path.join(root, "data"))
            os.remove(os.path.join(root, "data", name))
            os.mkfifo(os.path.join(root, "data", name))
            return {"cwd": root, "script": session_script()}

        cases = {
            "wallpaper": lambda w, f: {"extra_env": {
                "VORLA_THEME_CONFIG": (theme_table(os.path.join(w, "theme.cfg"), f)
                                       or os.path.join(w, "theme.cfg"))}},
            "theme table": lambda w, f: {"extra_env": {"VORLA_THEME_CONFIG": f}},
            "usb status": lambda w, f: {"extra_env": {"VORLA_USB_STATUS": f}},
            "font": lambda w, f: {"config": {("FONT", "Path"): f}},
            "configuration": lambda w, f: {"extra_env": {"VORLA_CONFIG_DIR": config_dir(w)}},
            "settings background": lambda w, f: copied_theme(w, f, "settings/bg.png"),
            "keyboard image": lambda w, f: copied_theme(w, f, "sk/keyb-num.png"),
        }
        for label, place in cases.items():
            with self.subTest(label):
                self.run_with_fifo(label.replace(" ", "-"), place)



if __name__ == "__main__":
    unittest.main()
