"""Saving the configuration under faults: a read-only configuration
directory, a full disk, another program editing the file while the program
saves it, the saving process killed at random moments, and two processes
saving the same file at once. The program never crashes on a failed save
and its way out still restores the display; the file always parses and
holds a whole save, old or new, an edit made from outside during a save is
kept with the save, and savers at once lose none of their saves."""

import os
import random
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest

import emulation
from abuse_support import CONFIG_SAVER, FAULTS_LIBRARY, ended_at, run_in, whole_session
from vorla_e2e import SOURCE_DIR, Script, fresh_workdir, read_config

USER_FILE = ("# kept by hand\n[SCREEN]\nLightUpKey = 13\nEnableFade = true\n\n"
             "[FPS]\nLightTime = 5\n\n[WDG_CLOCK]\nX = 0\nY = 120\n")
# The ten keys the saver writes, save i writing i to all of them at once.
SAVER_KEYS = [("SCREEN", "LightUpKey"), ("SCREEN", "LCDOffSeconds"), ("SCREEN", "FadeTime"),
              ("FPS", "LightTime"), ("SETTINGS", "SlideSpeed"), ("FONT", "Small"),
              ("FONT", "Normal"), ("FONT", "Big"), ("WDG_CLOCK", "X"), ("WDG_CLOCK", "Y")]


def sanitizer_report(text):
    return any(sign in text for sign in ("AddressSanitizer", "runtime error:", "LeakSanitizer"))


@unittest.skipUnless(os.path.exists(FAULTS_LIBRARY), "the fault library is not built")
class FailedSaves(unittest.TestCase):
    def test_the_program_runs_and_ends_in_order_when_saving_fails(self):
        for fault in ("readonly", "diskfull"):
            with self.subTest(fault):
                workdir = fresh_workdir("config-" + fault)
                config_dir = os.path.join(workdir, "config")
                config_file = os.path.join(config_dir, "config")
                with open(config_file, "w") as f:
                    f.write(USER_FILE)
                script = Script()
                quit_at = whole_session(script)
                if fault == "readonly":
                    os.chmod(config_dir, stat.S_IRUSR | stat.S_IXUSR)
                try:
                    run = run_in(workdir, SOURCE_DIR, script, extra_env={"VORLA_FAULT": fault},
                                 preload=[FAULTS_LIBRARY])
                finally:
                    os.chmod(config_dir, stat.S_IRWXU)
                self.assertEqual(1, run.returncode, run.describe() + run.stderr)
                self.assertFalse(sanitizer_report(run.stderr), run.stderr)
                # The unlock still happened, well before the script's quit.
                self.assertLess(ended_at(run), quit_at, run.describe())
                # The way out restored the display after the failed saves.
                self.assertEqual(["vibrate 50", "screen on", "lcd-sleep 30"], run.trace[-5:-2],
                                 run.describe())
                self.assertEqual("backlight 100", run.trace[-1], run.describe())
                with open(config_file) as f:
                    self.assertEqual(USER_FILE, f.read())
                self.assertEqual(["config"], os.listdir(config_dir))


@unittest.skipUnless(os.path.exists(FAULTS_LIBRARY), "the fault library is not built")
class EditedWhileSaving(unittest.TestCase):
    def test_an_edit_made_while_the_program_saves_is_kept_with_the_save(self):
        workdir = fresh_workdir("config-editing")
        config_file = os.path.join(workdir, "config", "config")
        with open(config_file, "w") as f:
            f.write(USER_FILE)
        script = Script()
        whole_session(script)
        run = run_in(workdir, SOURCE_DIR, script, extra_env={"VORLA_FAULT": "editing"},
                     preload=[FAULTS_LIBRARY])
        self.assertEqual(1, run.returncode, run.describe() + run.stderr)
        values = read_config(config_file)
        # Two saves (the settings page closed, then the clock's place at the
        # end), each met by an edit from outside while it flushed its copy.
        expected = {("EDITED_1", "While"): "saving", ("EDITED_2", "While"): "saving",
                    ("SCREEN", "EnableFade"): "false", ("FPS", "LightTime"): "7",
                    ("WDG_CLOCK", "X"): "0", ("WDG_CLOCK", "Y"): "120"}
        self.assertEqual(expected, {key: values.get(key) for key in expected},
                         run.describe())
        with open(config_file) as f:
            self.assertTrue(f.read().startswith("# kept by hand\n"))
        self.assertEqual(["config"], os.listdir(os.path.dirname(config_file)))


@unittest.skipUnless(os.path.exists(CONFIG_SAVER), "the configuration saver is not built")
class KilledWhileSaving(unittest.TestCase):
    ROUNDS = 25
    SEED = 2024

    def test_a_kill_leaves_a_whole_save_old_or_new(self):
        chooser = random.Random(self.SEED)
        for round_number in range(self.ROUNDS):
            workdir = fresh_workdir("killed-%d" % round_number)
            config_dir = os.path.join(workdir, "config")
            config_file = os.path.join(config_dir, "config")
            with open(config_file, "w") as f:
                f.write("# kept by hand\n")
                for group in dict.fromkeys(g for g, _ in SAVER_KEYS):
                    f.write("[%s]\n" % group)
                    f.write("".join("%s = 0\n" % k for g, k in SAVER_KEYS if g == group))
            env = dict(os.environ, VORLA_CONFIG_DIR=config_dir)
            argv, env = emulation.command(CONFIG_SAVER, env, ["1000000"])
            saver = subprocess.Popen(argv, env=env,
                                     stdout=subprocess.DEVNULL)
            time.sleep(chooser.uniform(0.0, 0.3))
            saver.send_signal(signal.SIGKILL)
            saver.wait()
            with open(config_file) as f:
                text = f.read()
            where = "round %d (seed %d):\n%s" % (round_number, self.SEED, text)
            self.assertTrue(text.startswith("# kept by hand\n") and text.endswith("\n"), where)
            values = read_config(config_file)
            # One whole save: every key holds the same value, the file's
            # first (0) or that of one save.
            self.assertEqual(1, len({values.get(key) for key in SAVER_KEYS}), where)
            # At most the temporary file of the save that was cut short is left.
            self.assertLessEqual(len(os.listdir(config_dir)), 2, where)


def tmpfs_directory(name):
    """A fresh directory on a tmpfs (/dev/shm first), where saves are not
    slowed by a disk, so that savers overlap most; in the work directory when
    no tmpfs is writable."""
    with open("/proc/mounts") as f:
        mounts = [fields[1] for fields in (line.split() for line in f) if fields[2] == "tmpfs"]
    for mount in sorted(mounts, key=lambda path: path != "/dev/shm"):
        if os.access(mount, os.W_OK | os.X_OK):
            return tempfile.mkdtemp(prefix="vorla-%s-" % name, dir=mount)
    return os.path.join(fresh_workdir(name), "config")


def start_together(commands):
    """Starts each (argv, env) stopped and lets them all go at once."""
    processes = []
    for argv, env in commands:
        # The shell stops itself before it becomes the saver.
        line = ["sh", "-c", 'kill -STOP $$; exec "$@"', "sh"] + argv
        processes.append(subprocess.Popen(line, env=env, stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT, text=True))
    for process in processes:
        os.waitpid(process.pid, os.WUNTRACED)
    for process in processes:
        os.kill(process.pid, signal.SIGCONT)
    return processes


@unittest.skipUnless(os.path.exists(CONFIG_SAVER), "the configuration saver is not built")
class SavedAtOnce(unittest.TestCase):
    """Savers of different keys of one file, started at the same moment.
    CI runs one small round; tests/faults/run-savers runs many large ones."""
    ROUNDS = int(os.environ.get("VORLA_SAVERS_ROUNDS", "1"))
    SAVES = int(os.environ.get("VORLA_SAVERS_SAVES", "200"))
    SAVERS = int(os.environ.get("VORLA_SAVERS", "2"))

    def test_savers_at_once_lose_no_save(self):
        groups = ["SAVER_%d" % (i + 1) for i in range(self.SAVERS)]
        for round_number in range(self.ROUNDS):
            config_dir = tmpfs_directory("savers")
            self.addCleanup(shutil.rmtree, config_dir, True)
            env = dict(os.environ, VORLA_CONFIG_DIR=config_dir)
            savers = start_together(
                [emulation.command(CONFIG_SAVER, env, [str(self.SAVES), group])
                 for group in groups])
            outputs = [saver.communicate()[0] for saver in savers]
            where = "round %d of %d x %d saves" % (round_number, self.SAVERS, self.SAVES)
            # Each saver saw every save of its own land on top of the one before.
            for group, saver, output in zip(groups, savers, outputs):
                self.assertEqual((0, ""), (saver.returncode, output), "%s, %s" % (where, group))
            values = read_config(os.path.join(config_dir, "config"))
            self.assertEqual({(group, "Save"): str(self.SAVES) for group in groups}, values, where)
            self.assertEqual(["config"], os.listdir(config_dir), where)


if __name__ == "__main__":
    unittest.main()
