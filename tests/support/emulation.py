"""Starting a program of the build tree from a test: directly, or in a cross
build through the build's emulator (qemu-user, the build tree's
CMAKE_CROSSCOMPILING_EMULATOR). Preload libraries then go to the emulator's
-E option, so that they are loaded into the emulated program and not into
the emulator itself.

The test runners (run_e2e.py, monkey.py) take the emulator line as repeated
--emulator=PART options and hand it on with set_emulator().
"""

import os

EMULATOR_VARIABLE = "VORLA_EMULATOR"


def set_emulator(parts):
    """Makes command() start programs through this emulator line (for this
    process and the ones it starts)."""
    os.environ[EMULATOR_VARIABLE] = "\n".join(parts)


def emulator():
    return [part for part in os.environ.get(EMULATOR_VARIABLE, "").split("\n") if part]


def command(program, env, args=()):
    """(argv, env) that start program with the environment env."""
    line = emulator()
    if not line:
        return [program] + list(args), env
    env = dict(env)
    preload = env.pop("LD_PRELOAD", "")
    settings = ["-E", "LD_PRELOAD=" + preload] if preload else []
    return line + settings + [program] + list(args), env


def shell_line(program, env, args=()):
    """The shell command that starts program with the variables env set."""
    argv, env = command(program, env, args)
    return " ".join(["%s=%s" % item for item in env.items()] + argv)
