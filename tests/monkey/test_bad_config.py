#!/usr/bin/env python3
"""Bad configuration files under the monkey: every key set to garbage, to
negative numbers, to huge numbers, on very long lines, and files without
line ends; then each key alone negative and huge. With each file the program
runs a stream of random events (through the lock screen, the settings page,
the soft keyboard and the key capture) and ends only in an allowed way.

    test_bad_config.py --program build/vorla --library .../libvorla_monkey.so \\
                       --work DIR [--sanitize ON] [--events N]
"""

import argparse
import os
import re
import sys

import monkey

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def program_keys():
    """Every (group, key) the program reads, from src/core/config_keys.h and the
    font path's definition."""
    with open(os.path.join(SOURCE_DIR, "src", "core", "config_keys.h")) as f:
        found = re.findall(r'\{"([A-Z_]+)", "(\w+)"', f.read())
    return found + [("FONT", "Path")]


def config_text(values, line_end="\n"):
    groups = {}
    for (group, key), value in values.items():
        groups.setdefault(group, []).append("%s = %s" % (key, value))
    return "".join("[%s]%s%s%s" % (g, line_end, line_end.join(lines), line_end)
                   for g, lines in groups.items())


def variants():
    keys = program_keys()
    every = lambda value: {key: value for key in keys}
    yield "garbage", config_text(every("#!x\x01\xff garbage ]["))
    yield "negative", config_text(every("-1"))
    yield "most negative", config_text(every("-2147483648"))
    yield "huge", config_text(every("2147483647"))
    yield "beyond int", config_text(every("99999999999999999999999"))
    yield "very long lines", config_text(every("7" * 30000))
    yield "no line ends", config_text(every("3"), line_end=" ")
    yield "carriage returns only", config_text(every("40"), line_end="\r")
    yield "no final line end", config_text(every("2")).rstrip("\n")
    for group, key in keys:
        yield "%s/%s negative" % (group, key), config_text({(group, key): "-7"})
        yield "%s/%s huge" % (group, key), config_text({(group, key): "2147483647"})


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sanitize", default="OFF")
    parser.add_argument("--events", type=int, default=1500)
    parser.add_argument("--emulator", action="append", default=[],
                        help="one part of the emulator line of a cross build")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    failed = []
    for number, (name, text) in enumerate(variants()):
        path = os.path.join(args.work, "config-%d" % number)
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        print("=== %s" % name, flush=True)
        status = monkey.main(["--program", args.program, "--library", args.library,
                              "--work", os.path.join(args.work, "run-%d" % number),
                              "--sanitize", args.sanitize, "--seed", str(number + 1),
                              "--events", str(args.events), "--config", path, "--quiet"]
                             + ["--emulator=" + part for part in args.emulator])
        if status != 0:
            failed.append(name)
    if failed:
        print("FAILED with: %s" % ", ".join(failed))
        return 1
    print("The program ran with every bad configuration.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
