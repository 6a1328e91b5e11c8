"""Bad theme files: each image of the theme in turn missing, empty, cut
short, not an image at all, 1x1, far larger than the screen, a FIFO (which
must count as missing, not freeze the program), or a small file whose header
declares 16000x16000 pixels (refused before decoding). With every
one the program starts, runs a whole session (settings page, soft keyboard,
key capture, unlock) and ends in order without a crash. The session ends
with the unlock unless the slider's own images load with other sizes: a
clock, info panel, slider or arrow image that cannot be loaded gives way to
a drawn stand-in of the default theme's size."""

import os
import shutil
import struct
import unittest
import zlib

from PIL import Image

from abuse_support import ended_at, run_in, whole_session
from vorla_e2e import SOURCE_DIR, WORK, Script, fresh_workdir

DATA = os.path.join(SOURCE_DIR, "data")
HUGE_W, HUGE_H = 2000, 2000


def theme_files():
    found = []
    for folder, _, names in os.walk(DATA):
        found += [os.path.relpath(os.path.join(folder, n), DATA) for n in names
                  if n.endswith(".png")]
    return sorted(found)


def huge_png():
    """A valid PNG far larger than the screen, its top row striped with the
    bitmap fonts' cyan marker (far more runs than a font may hold)."""
    path = os.path.join(WORK, "huge.png")
    if not os.path.exists(path):
        os.makedirs(WORK, exist_ok=True)
        stripes = (b"\x00\xff\xff" + b"\x80\x40\x20") * (HUGE_W // 2)
        Image.frombytes("RGB", (HUGE_W, HUGE_H), stripes * HUGE_H).save(path)
    return path


def declares_huge_png(path):
    """A one-pixel PNG whose header claims 16000x16000 pixels: decoding it
    would take a gigabyte."""
    Image.new("RGB", (1, 1), (255, 0, 0)).save(path, "PNG")
    with open(path, "rb") as f:
        data = bytearray(f.read())
    # The IHDR chunk: length, type and 13 bytes of data from byte 8.
    data[16:24] = struct.pack(">II", 16000, 16000)
    data[29:33] = struct.pack(">I", zlib.crc32(bytes(data[12:29])))
    with open(path, "wb") as f:
        f.write(data)


def spoil(path, kind):
    if kind == "missing":
        os.remove(path)
    elif kind == "empty":
        open(path, "wb").close()
    elif kind == "truncated":
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(data[:len(data) // 2])
    elif kind == "not an image":
        with open(path, "w") as f:
            f.write("This is not a picture.\n" * 20)
    elif kind == "1x1":
        Image.new("RGB", (1, 1), (0, 255, 255)).save(path, "PNG")
    elif kind == "huge":
        shutil.copyfile(huge_png(), path)
    elif kind == "fifo":
        os.remove(path)
        os.mkfifo(path)
    elif kind == "declares huge":
        declares_huge_png(path)


KINDS = ("missing", "empty", "truncated", "not an image", "1x1", "huge", "fifo", "declares huge")

# Spoiled files with which the scripted unlock cannot happen, and why; the
# program must still run and end in order.
NO_UNLOCK = {
    # The slider itself in another size: the scripted gesture, aimed at the
    # shipped sizes, misses the arrow or cannot pull the panel up.
    **{(name, kind): "slider image of another size"
       for name in ("wdg_unlock/bg.png", "wdg_unlock/arrow.png") for kind in ("1x1", "huge")},
    # A one-pixel close button at y 278 lies inside the list's rectangle,
    # whose touches never press the button: the page cannot be closed.
    ("settings/but.png", "1x1"): "close button inside the list",
    # The head slides as far as its strip is high: 2000 pixels at 60 per
    # second outlast the scripted session.
    ("sk/head-bkg.png", "huge"): "head slide of 2000 pixels",
    # A settings button larger than the screen takes every touch, so the
    # slider is never dragged: each touch opens the page again.
    ("wdg_info/but.png", "huge"): "settings button over the whole screen",
}
# A keyboard image larger than the screen takes every touch and holds Enter
# off the screen: a number edit could never end (the keyboard drops SDL_QUIT
# as always), so that session leaves the number alone.
NO_NUMBER_EDIT = {("sk/keyb-char.png", "huge")}


@unittest.skipUnless(theme_files(), "no theme under data/")
class BadThemes(unittest.TestCase):
    def test_every_theme_file_spoiled_every_way(self):
        script = Script()
        quit_at = whole_session(script)
        plain_script = Script()
        plain_quit_at = whole_session(plain_script, edit_number=False)
        for name in theme_files():
            for kind in KINDS:
                with self.subTest(file=name, kind=kind):
                    label = "%s-%s" % (name.replace("/", "-"), kind.replace(" ", "-"))
                    workdir = fresh_workdir("themes/" + label)
                    cwd = os.path.join(workdir, "root")
                    shutil.copytree(DATA, os.path.join(cwd, "data"))
                    spoil(os.path.join(cwd, "data", name), kind)
                    edit = (name, kind) not in NO_NUMBER_EDIT
                    run = run_in(workdir, cwd, script if edit else plain_script)
                    ends_by = quit_at if edit else plain_quit_at
                    where = "%s %s:\n%s%s" % (name, kind, run.describe(), run.stderr)
                    self.assertEqual(1, run.returncode, where)
                    self.assertNotIn("Sanitizer", run.stderr, where)
                    self.assertNotIn("runtime error:", run.stderr, where)
                    self.assertEqual("backlight 100", run.trace[-1], where)
                    if (name, kind) not in NO_UNLOCK:
                        self.assertLess(ended_at(run), ends_by, "no unlock: " + where)
                    shutil.rmtree(cwd)


if __name__ == "__main__":
    unittest.main()
