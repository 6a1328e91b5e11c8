#!/usr/bin/env python3
"""Runs one whole-program test file (a Python unittest module).

    run_e2e.py --program build/vorla --shim build/.../libvorla_test_shim.so \
               --work build/tests/e2e/work/NAME [--sanitize ON] tests/e2e/test_NAME.py

In a cross build the program runs under the build's emulator, given part by
part: --emulator=qemu-arm --emulator=-L --emulator=SYSROOT.

With VORLA_E2E_SDL_DIR=DIR the program runs on the SDL 1.2 library in DIR
instead of the one it was linked with, for example SDL 1.2 on SDL 2:
VORLA_E2E_SDL_DIR=/usr/lib/x86_64-linux-gnu/sdl12-compat ctest -L e2e.

Exit status: 0 when every test passed, 77 when every test was skipped (ctest
shows the file as skipped), 1 otherwise. With VORLA_UPDATE_REFERENCES=1 the
screenshot tests write their screenshots to tests/reference/ instead of
comparing.
"""

import argparse
import importlib.util
import os
import sys
import unittest

SKIPPED_ALL = 77


def run_on_chosen_sdl():
    """Starts this runner again with VORLA_E2E_SDL_DIR first on the library
    path, so that the program, the shim and this process's own look at the
    library (vorla_e2e.PUSHES_SHOW_LATE) all find the same SDL."""
    chosen = os.environ.get("VORLA_E2E_SDL_DIR", "")
    path = os.environ.get("LD_LIBRARY_PATH", "")
    if not chosen or path.split(":")[0] == chosen:
        return
    os.environ["LD_LIBRARY_PATH"] = chosen + (":" + path if path else "")
    os.execv(sys.executable, [sys.executable] + sys.argv)


def main():
    run_on_chosen_sdl()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sanitize", default="OFF")
    parser.add_argument("--emulator", action="append", default=[],
                        help="one part of the emulator line of a cross build")
    parser.add_argument("test_file")
    parser.add_argument("-k", dest="pattern", action="append", default=[],
                        help="run only the tests whose names contain this text")
    args = parser.parse_args()

    os.environ.update({
        "VORLA_E2E_PROGRAM": os.path.abspath(args.program),
        "VORLA_E2E_SHIM": os.path.abspath(args.shim),
        "VORLA_E2E_WORK": os.path.abspath(args.work),
        "VORLA_E2E_SANITIZE": args.sanitize,
    })
    os.makedirs(args.work, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path[:0] = [here, os.path.join(os.path.dirname(here), "support")]
    import emulation
    emulation.set_emulator(args.emulator)

    name = os.path.splitext(os.path.basename(args.test_file))[0]
    spec = importlib.util.spec_from_file_location(name, args.test_file)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)

    loader = unittest.TestLoader()
    if args.pattern:
        loader.testNamePatterns = ["*%s*" % p for p in args.pattern]
    suite = loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        return SKIPPED_ALL
    return 0


if __name__ == "__main__":
    sys.exit(main())
