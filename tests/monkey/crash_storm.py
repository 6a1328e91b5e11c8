#!/usr/bin/env python3
"""A volume run of crash storms against the real vorla binary, outside
ctest: in each run the program is started on SDL's dummy driver, and once
it is lit (or dark) another process sends it a storm of crash signals as
fast as it can. A run passes when the program ended by one of those signals
with the whole last-gasp restore in its device trace, once.

    crash_storm.py --program build/vorla --work /tmp/storm \\
                   --runs 80 --signals 2000 --pairs 260

Two series: --runs storms of --signals mixed crash signals each, and --pairs
runs of SIGSEGV sent twice back to back. Prints the figures of each series;
exit status 0 when every run passed, 1 otherwise.
"""

import argparse
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import time

CRASH_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGFPE, signal.SIGILL,
                 signal.SIGSYS, signal.SIGTRAP, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF,
                 signal.SIGSTKFLT]
LAST_GASP_TRACE = ["screen on", "lcd-sleep 30", "backlight 100"]
START_GUARD_S = 60
END_GUARD_S = 30


def read_lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def start(program, workdir, dark):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(os.path.join(workdir, "config"))
    if dark:
        with open(os.path.join(workdir, "config", "config"), "w") as f:
            f.write("[FPS]\nLightTime = 1\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               VORLA_CONFIG_DIR=os.path.join(workdir, "config"),
               VORLA_DEVICE_TRACE=os.path.join(workdir, "trace"),
               VORLA_USB_STATUS=os.path.join(workdir, "no-usb-status"))
    env.pop("LD_PRELOAD", None)
    process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ready = "screen off" if dark else "backlight 100"
    deadline = time.monotonic() + START_GUARD_S
    trace = os.path.join(workdir, "trace")
    while read_lines(trace).count(ready) < (2 if dark else 1):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            raise RuntimeError("the program did not start: %s" % workdir)
        time.sleep(0.02)
    return process, trace


def storm(pid, signals):
    for signum in signals:
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            return


def judge(process, trace, sent):
    """'ok', 'cut' (part of the restore written) or 'none' (nothing of it),
    or 'hung' / 'exit N' for a program that did not end by a sent signal."""
    try:
        status = process.wait(timeout=END_GUARD_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "hung"
    if status >= 0 or -status not in sent:
        return "exit %d" % status
    lines = read_lines(trace)
    if lines[-len(LAST_GASP_TRACE):] == LAST_GASP_TRACE:
        return "ok"
    return "cut" if LAST_GASP_TRACE[0] in lines[2:] else "none"


def series(program, work, name, runs, signals_of_run, dark):
    outcomes = {}
    for run in range(runs):
        workdir = os.path.join(work, "%s-%d" % (name.split()[0], run))
        process, trace = start(program, workdir, dark and run % 2 == 1)
        sent = signals_of_run(run)
        storm(process.pid, sent)
        outcome = judge(process, trace, set(sent))
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
        if outcome == "ok":
            shutil.rmtree(workdir, ignore_errors=True)
    passed = outcomes.get("ok", 0)
    details = ", ".join("%s %d" % item for item in sorted(outcomes.items()) if item[0] != "ok")
    print("%s: %d of %d runs restored in full%s" % (name, passed, runs,
                                                   " (" + details + ")" if details else ""))
    return passed == runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=80)
    parser.add_argument("--signals", type=int, default=2000)
    parser.add_argument("--pairs", type=int, default=260)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))
    chosen = random.Random(args.seed)
    mixed = lambda run: [chosen.choice(CRASH_SIGNALS) for _ in range(args.signals)]
    twice = lambda run: [signal.SIGSEGV, signal.SIGSEGV]
    program = os.path.abspath(args.program)
    ok = series(program, args.work, "storms of %d mixed" % args.signals, args.runs, mixed, True)
    ok = series(program, args.work, "pairs of SIGSEGV", args.pairs, twice, True) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
