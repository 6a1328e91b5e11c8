"""The wallpaper in every format that Pillow (and, for XPM, ImageMagick when
installed) writes, and an XV thumbnail written here: each shows on the lock
screen, and the phone unlocks; so do a palette PNG with transparent
entries, a colour-keyed GIF and a PNG with alpha, over the black screen.
Large photos show their top-left corner (a 3000x2000 JPEG, a PGM of
4000x4000). Pictures whose decoding takes more memory than the wallpaper
helper may have (a PNG of 20000x20000, a PBM of 11000x11000) count as
missing: the screen under the widgets stays black, and the phone unlocks as
always. A theme image in another format than its name says (the clock
background saved as TIFF) is refused: its stand-in is drawn."""

import os
import shutil
import struct
import subprocess
import unittest
import zlib

from PIL import Image

import emulation
from abuse_support import ended_at, run_in, unlock_gesture
from vorla_e2e import (DATA_DIR, QUIT_TRACE, SCREEN_H, SCREEN_W, STAND_IN_BORDER, Script,
                       fresh_workdir, load_image, needs_theme)

WORK = Script.WORKDIR
COLOUR = (200, 60, 30)
# A place of the screen that no widget covers while the panels are hidden:
# below the clock, above the slider's strip.
FREE = (120, 250)
# The clock's top-left corner, where its stand-in draws its border.
CLOCK_CORNER = (0, 120)
# Lossy formats may move a channel by a few levels.
LOSSY_TOLERANCE = 12


def pillow_writer(fmt, mode="RGB", **options):
    def write(path):
        image = Image.new("RGB", (SCREEN_W, SCREEN_H), COLOUR).convert(mode)
        image.save(path, fmt, **options)
        return image.convert("RGB").getpixel(FREE)
    return write


def xpm_writer(path):
    """An XPM through ImageMagick, or None when it is not installed."""
    png = path + ".png"
    Image.new("RGB", (SCREEN_W, SCREEN_H), COLOUR).save(png)
    try:
        done = subprocess.run(["convert", png, "xpm:" + path], capture_output=True)
    except FileNotFoundError:
        return None
    return COLOUR if done.returncode == 0 else None


def xv_writer(path):
    """An XV thumbnail: one byte per pixel, 3 bits red, 3 green, 2 blue."""
    with open(path, "wb") as f:
        f.write(b"P7 332\n#END_OF_COMMENTS\n%d %d 255\n" % (SCREEN_W, SCREEN_H)
                + b"\xe0" * (SCREEN_W * SCREEN_H))
    return (255, 0, 0)


WRITERS = {
    "PNG": pillow_writer("PNG"),
    "JPEG": pillow_writer("JPEG", quality=95),
    "BMP": pillow_writer("BMP"),
    "GIF": pillow_writer("GIF", mode="P"),
    "PCX": pillow_writer("PCX"),
    "PPM": pillow_writer("PPM"),
    "PGM": pillow_writer("PPM", mode="L"),
    "PBM": pillow_writer("PPM", mode="1"),
    "TIFF": pillow_writer("TIFF"),
    "TGA": pillow_writer("TGA"),
    "WebP": pillow_writer("WEBP", quality=95),
    "WebP, lossless": pillow_writer("WEBP", lossless=True),
    "XPM": xpm_writer,
    "XV": xv_writer,
}


def pnm(kind, size):
    """A raw PBM (white when decoded) or PGM (grey) of size x size pixels."""
    def write(path):
        with open(path, "wb") as f:
            f.write(b"P%d\n%d %d\n" % (kind, size, size) + (b"255\n" if kind != 4 else b""))
            row = (size + 7) // 8 if kind == 4 else size
            f.write((b"\x00" if kind == 4 else b"\x33") * (row * size))
    return write


def transparent_writer(mode, **options):
    """A picture whose left half is clear (alpha 0, a transparent palette
    entry or the GIF's transparent colour): that half shows the black screen."""
    def write(path):
        image = Image.new("RGBA", (SCREEN_W, SCREEN_H), COLOUR + (255,))
        image.paste((0, 0, 0, 0), (0, 0, SCREEN_W // 2, SCREEN_H))
        if mode == "P":
            image = image.convert("RGB").quantize(colors=4)
            palette = image.getpalette()[:12]
            clear = next(i for i in range(4) if tuple(palette[3 * i:3 * i + 3]) == (0, 0, 0))
            options["transparency"] = clear
        image.save(path, **options)
        return COLOUR
    return write


def large_jpeg(path):
    Image.new("RGB", (3000, 2000), COLOUR).save(path, "JPEG", quality=95)
    return COLOUR


def large_pgm(path):
    pnm(5, 4000)(path)
    return (0x33, 0x33, 0x33)


WRITERS.update({
    "PNG, palette with tRNS": transparent_writer("P", format="PNG"),
    "GIF, colour-keyed": transparent_writer("P", format="GIF"),
    "PNG, alpha": transparent_writer("RGBA", format="PNG"),
    "JPEG of 3000x2000": large_jpeg,
    "PGM of 4000x4000": large_pgm,
})
TRANSPARENT = {"PNG, palette with tRNS", "GIF, colour-keyed", "PNG, alpha"}
LOSSY = {"JPEG", "WebP", "JPEG of 3000x2000"}
# A place of the transparent pictures' clear half that no widget covers.
CLEAR = (40, 250)


def huge_png(size):
    """A grey PNG of size x size pixels, its rows compressed as they are
    written (a few hundred kilobytes): decoded, it would take size * size
    bytes."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    def write(path):
        packer = zlib.compressobj(9)
        row = b"\x00" + b"\x80" * size
        data = b"".join(packer.compress(row) for _ in range(size)) + packer.flush()
        with open(path, "wb") as f:
            header = struct.pack(">IIBBBBB", size, size, 8, 0, 0, 0, 0)
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
                    + chunk(b"IEND", b""))
    return write


HOSTILE = {
    "PNG 20000x20000": huge_png(20000),
    "PBM 11000x11000": pnm(4, 11000),
}
# Refused only by the helper's address-space limit, which qemu-user does not
# apply to the program it emulates.
NEEDS_MEMORY_LIMIT = {"PBM 11000x11000"}


def theme_table(workdir, wallpaper):
    path = os.path.join(workdir, "theme.cfg")
    with open(path, "w") as f:
        f.write("[THEME_CONFIG_TABLE]\nWallPaper = %s\n" % wallpaper)
    return path


def session(script):
    """A screenshot of the lock screen, then the unlock; a quit follows in
    case the unlock does not happen. Returns the time of that quit."""
    script.shot(500, WORK + "/screen.bmp")
    quit_at = unlock_gesture(script, 1000) + 2000
    script.quit(quit_at)
    return quit_at


def close_to(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


@needs_theme
class WallpaperFormats(unittest.TestCase):
    def run_with_wallpaper(self, label, write):
        """Runs a session on the shipped theme with the wallpaper write(path)
        made; returns the run and what write returned."""
        workdir = fresh_workdir("wallpapers/" + label.replace(" ", "-"))
        root = os.path.join(workdir, "root")
        shutil.copytree(DATA_DIR, os.path.join(root, "data"))
        wallpaper = os.path.join(workdir, "wallpaper.img")
        made = write(wallpaper)
        script = Script()
        quit_at = session(script)
        run = run_in(workdir, root, script,
                     extra_env={"VORLA_THEME_CONFIG": theme_table(workdir, wallpaper)})
        where = "%s:\n%s%s" % (label, run.describe(), run.stderr)
        self.assertEqual(1, run.returncode, where)
        self.assertEqual(QUIT_TRACE, run.trace[-len(QUIT_TRACE):], where)
        self.assertLess(ended_at(run), quit_at, "no unlock: " + where)
        os.remove(wallpaper)
        return run, made, where

    def test_a_wallpaper_of_every_format_shows(self):
        for label, write in WRITERS.items():
            with self.subTest(label):
                run, colour, where = self.run_with_wallpaper(label, write)
                if colour is None:
                    print("%s: not made (ImageMagick is not installed)" % label)
                    continue
                screen = load_image(run.path("screen.bmp"))
                shown = screen.getpixel(FREE)
                tolerance = LOSSY_TOLERANCE if label in LOSSY else 0
                self.assertTrue(close_to(colour, shown, tolerance),
                                "%s shown for %s; %s" % (shown, colour, where))
                if label in TRANSPARENT:
                    self.assertEqual((0, 0, 0), screen.getpixel(CLEAR), where)

    def test_hostile_wallpapers_count_as_missing(self):
        for label, write in HOSTILE.items():
            with self.subTest(label):
                if label in NEEDS_MEMORY_LIMIT and emulation.emulator():
                    print("%s: not run under an emulator, which has no memory limit" % label)
                    continue
                run, _, where = self.run_with_wallpaper(label, write)
                shown = load_image(run.path("screen.bmp")).getpixel(FREE)
                self.assertEqual((0, 0, 0), shown, where)

    def test_a_theme_image_in_another_format_than_its_name_is_refused(self):
        workdir = fresh_workdir("wallpapers/clock-as-tiff")
        root = os.path.join(workdir, "root")
        shutil.copytree(DATA_DIR, os.path.join(root, "data"))
        clock = os.path.join(root, "data", "wdg_clock", "bg.png")
        with Image.open(clock) as image:
            image.convert("RGBA").save(clock, "TIFF")
        script = Script()
        script.shot(500, WORK + "/screen.bmp")
        script.quit(1000)
        run = run_in(workdir, root, script)
        where = run.describe() + run.stderr
        self.assertEqual(1, run.returncode, where)
        shown = load_image(run.path("screen.bmp")).getpixel(CLOCK_CORNER)
        self.assertEqual(STAND_IN_BORDER, shown, where)


if __name__ == "__main__":
    unittest.main()
