#!/usr/bin/env python3
"""Runs the monkey: the real vorla binary on SDL's dummy driver with the
vorla_monkey library preloaded, which sends it a seeded stream of random
events on the controlled clock. After an unlock (or any other allowed
ending) the program is started again, on the same configuration directory,
and the stream goes on until the number of events asked for has been sent.

    monkey.py --program build/vorla --library build/tests/monkey/libvorla_monkey.so \\
              --work /tmp/monkey --seed 7 --events 1000000

Allowed endings: an unlock, SDL_QUIT, the loss of the input focus. A crash, an
abort, a sanitizer report, a hang (events left unread for a set time, or no
progress in real time) or any other ending fails the run: the seed, the run
and the last events are printed with the commands that replay it.

In a cross build the program runs under the build's emulator, given part by
part: --emulator=qemu-arm --emulator=-L --emulator=SYSROOT.

Exit status 0 when every run ended as allowed, 1 otherwise.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import emulation  # noqa: E402

ALLOWED = ("unlock", "quit", "focus")
SANITIZER_SIGNS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")
COUNTED = ("events", "visits", "edits", "captures", "dark", "frames", "ms")
# A run that has not ended in this much real time is stuck outside the
# program's clock (the library's own guard normally reports it first).
RUN_GUARD_S = 1800
FAKE_TIME = "1715938860"
# Every third run starts from an empty configuration: random edits soon set
# the light time and font sizes to extremes, and the defaults bring back the
# dark state and the usual screens.
FRESH_CONFIG_EVERY = 3


def run_seed(seed, run):
    """Each run of the program has its own stream, derived from the seed."""
    return seed * 1000003 + run


def read_report(path):
    values, last = {}, []
    try:
        with open(path) as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition(" ")
                if key == "last":
                    last.append(value)
                else:
                    values[key] = value
    except FileNotFoundError:
        pass
    return values, last


def tail(path, lines):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()[-lines:]
    except FileNotFoundError:
        return []


def config_home():
    """The configuration directory lives in memory where it can: every save
    syncs the file to disk, which would make the run wait on the disk."""
    shm = "/dev/shm"
    return tempfile.mkdtemp(prefix="vorla-monkey-", dir=shm if os.path.isdir(shm) else None)


def program_env(args, work, config, run, budget):
    env = dict(os.environ)
    for name in ("VORLA_SCRIPT", "VORLA_DEVICE_TRACE", "VORLA_DEVICE_DIR", "VORLA_THEME_CONFIG",
                 "VORLA_BACKLIGHT", "VORLA_SHIM_CLOCK"):
        env.pop(name, None)
    env.update({
        "SDL_VIDEODRIVER": "dummy",
        "SDL_AUDIODRIVER": "dummy",
        "TZ": "UTC",
        "LD_PRELOAD": os.path.abspath(args.library),
        "VORLA_CONFIG_DIR": config,
        "VORLA_USB_STATUS": os.path.join(work, "usb-status"),
        "VORLA_FAKE_TIME": FAKE_TIME,
        "VORLA_MONKEY_SEED": str(run_seed(args.seed, run)),
        "VORLA_MONKEY_EVENTS": str(budget),
        "VORLA_MONKEY_REPORT": os.path.join(work, "report"),
        "VORLA_MONKEY_SCRIPT": os.path.join(work, "script"),
    })
    if args.sanitize.upper() in ("ON", "1", "TRUE", "YES"):
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0:" + env.get("ASAN_OPTIONS", "")
    return env


def describe_failure(args, work, run, reason, returncode, stderr, report_last):
    shim = args.shim or os.path.join(os.path.dirname(os.path.abspath(args.program)),
                                     "tests", "e2e", "shim", "libvorla_test_shim.so")
    lines = [
        "MONKEY FAILED: %s" % reason,
        "  seed %d, run %d (stream seed %d), exit status %s"
        % (args.seed, run, run_seed(args.seed, run), returncode),
        "  last events read by the program:" if report_last else
        "  last events sent (the end of the run's script):",
    ]
    lines += ["    " + e for e in (report_last or tail(os.path.join(work, "script"), 30))]
    if stderr.strip():
        lines += ["  standard error (end):"] + ["    " + l for l in stderr.splitlines()[-40:]]
    emulator = "".join(" --emulator=" + part for part in emulation.emulator())
    replay_env = {
        "SDL_VIDEODRIVER": "dummy", "TZ": "UTC", "VORLA_FAKE_TIME": FAKE_TIME,
        "VORLA_CONFIG_DIR": os.path.join(work, "config-before"),
        "VORLA_USB_STATUS": os.path.join(work, "usb-status"),
        "VORLA_SCRIPT": os.path.join(work, "script"), "LD_PRELOAD": shim,
    }
    lines += [
        "  replay the whole stream:",
        "    %s %s --program %s --library %s --work %s --seed %d --events %d%s"
        % (sys.executable, os.path.abspath(__file__), args.program, args.library, work + "-replay",
           args.seed, args.events, emulator),
        "  replay this run alone with the shim (configuration as it was before the run):",
        "    cd %s && %s" % (os.getcwd(), emulation.shell_line(args.program, replay_env)),
    ]
    return "\n".join(lines)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--shim", default="", help="the test shim, for the replay command")
    parser.add_argument("--work", required=True)
    parser.add_argument("--sanitize", default="OFF")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--events", type=int, default=100000)
    parser.add_argument("--config", default="",
                        help="a configuration file to start from (and to go back to "
                             "instead of an empty one)")
    parser.add_argument("--quiet", action="store_true", help="print only a failure")
    parser.add_argument("--emulator", action="append", default=[],
                        help="one part of the emulator line of a cross build")
    args = parser.parse_args(argv)
    if args.emulator:
        emulation.set_emulator(args.emulator)

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    config = config_home()
    try:
        return run_monkey(args, work, config)
    finally:
        shutil.rmtree(config, ignore_errors=True)


def run_monkey(args, work, config):
    with open(os.path.join(work, "usb-status"), "w") as f:
        f.write("MotMas\nIP=0.0.0.0\nCABLE=1\nCHARGING=1\n")

    totals = dict.fromkeys(COUNTED, 0)
    endings = dict.fromkeys(ALLOWED, 0)
    started = time.monotonic()
    slowest = (0.0, 0)
    run = 0
    while totals["events"] < args.events:
        budget = args.events - totals["events"]
        if run % FRESH_CONFIG_EVERY == FRESH_CONFIG_EVERY - 1 or run == 0:
            for name in os.listdir(config):
                os.remove(os.path.join(config, name))
            if args.config:
                shutil.copyfile(args.config, os.path.join(config, "config"))
        shutil.rmtree(os.path.join(work, "config-before"), ignore_errors=True)
        shutil.copytree(config, os.path.join(work, "config-before"))
        report_path = os.path.join(work, "report")
        if os.path.exists(report_path):
            os.remove(report_path)
        run_started = time.monotonic()
        argv, env = emulation.command(args.program, program_env(args, work, config, run, budget))
        with open(os.path.join(work, "stdout"), "wb") as stdout:
            try:
                done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                      stderr=subprocess.PIPE, timeout=RUN_GUARD_S)
                returncode, stderr = done.returncode, done.stderr.decode("latin-1", "replace")
            except subprocess.TimeoutExpired as hung:
                returncode = "killed after %d s" % RUN_GUARD_S
                stderr = (hung.stderr or b"").decode("latin-1", "replace")
        slowest = max(slowest, (time.monotonic() - run_started, run))
        report, last = read_report(report_path)
        ending = report.get("ending", "none (no report: the program crashed or was killed)")
        reason = None
        if any(sign in stderr for sign in SANITIZER_SIGNS):
            reason = "sanitizer report"
        elif ending not in ALLOWED:
            reason = "ending: %s" % ending
        elif returncode != 1:
            reason = "exit status %s" % returncode
        if reason:
            print(describe_failure(args, work, run, reason, returncode, stderr, last))
            return 1
        for key in COUNTED:
            totals[key] += int(report.get(key, 0))
        if int(report.get("events", 0)) < budget:
            endings[ending] += 1
        run += 1

    seconds = time.monotonic() - started
    if args.quiet:
        return 0
    print("monkey: seed %d, %d runs of the program, %.1f s" % (args.seed, run, seconds))
    print("  events sent       %d" % totals["events"])
    print("  unlocks           %d" % endings["unlock"])
    print("  SDL_QUIT endings  %d" % endings["quit"])
    print("  focus-loss ends   %d" % endings["focus"])
    print("  settings visits   %d" % totals["visits"])
    print("  keyboard edits    %d" % totals["edits"])
    print("  key captures      %d" % totals["captures"])
    print("  dark/lit cycles   %d" % totals["dark"])
    print("  frames            %d" % totals["frames"])
    print("  program time      %.0f s" % (totals["ms"] / 1000.0))
    print("  events per second of real time  %.0f" % (totals["events"] / max(seconds, 1e-9)))
    print("  slowest run       %.1f s (run %d)" % slowest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
