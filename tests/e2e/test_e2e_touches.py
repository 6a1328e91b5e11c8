"""What the finger touches on the settings page is what happens, in the real
program on the controlled clock: a tap on the soft keyboard while it slides
in types the key drawn under it; a tap that stops a gliding list only stops
it; tap or drag is decided by how far the finger got from where it pressed;
where the close button overlaps the list, the list takes the press."""

import os
import unittest

from vorla_e2e import (DEFAULTS, ENABLE_FADE, LAYOUT, LIGHT_TIME, SCREEN_H, SCREEN_W, SOURCE_DIR,
                       TAP_MS, Page, Script, header_constants, load_image, open_settings, run_program,
                       tap, theme_size)

# The ten keys the settings page saves, as the file holds them by default.
SETTINGS_KEYS = [("WDG_INFO", "StartupVisible"), ("WDG_UNLOCK", "StartupVisible"),
                 ("SCREEN", "EnableFade"), ("SCREEN", "LCDOffSeconds"), ("FPS", "LightTime"),
                 ("SETTINGS", "SlideSpeed"), ("SCREEN", "LightUpKey"), ("FONT", "Small"),
                 ("FONT", "Normal"), ("FONT", "Big")]
SAVED_DEFAULTS = {key: str(DEFAULTS[key]).lower() for key in SETTINGS_KEYS}
# Pixels a finger may stray from its press and still tap.
TAP_SLOP = header_constants(os.path.join("src", "settings", "settings_list.h"))["kTapSlop"]


def saved_settings(run):
    return {key: run.config.get(key) for key in SETTINGS_KEYS}


def pulses(run):
    return [line for line in run.trace if line.startswith("vibrate")]


def keyboard_top_in(shot_path):
    """The y at which the number keyboard is drawn in a screenshot: the
    offset at which the keyboard image matches the shot best."""
    keyboard = load_image(os.path.join(SOURCE_DIR, "data", "sk", "keyb-num.png"))
    shot = load_image(shot_path)
    left = (SCREEN_W - keyboard.width) // 2
    best_y, best_error = None, None
    for y in range(SCREEN_H - keyboard.height, SCREEN_H - 8):
        error = count = 0
        for py in range(0, SCREEN_H - y, 3):
            for px in range(0, keyboard.width, 3):
                expected, seen = keyboard.getpixel((px, py)), shot.getpixel((left + px, y + py))
                error += sum(abs(a - b) for a, b in zip(expected, seen))
                count += 1
        if best_error is None or error / count < best_error:
            best_y, best_error = y, error / count
    return best_y


@unittest.skipUnless(Page().ready, "the theme or the default font is not there")
class Touches(unittest.TestCase):
    def close_and_quit(self, script, page, ms):
        tap(script, ms, page.close)
        script.quit(ms + 1000)

    def test_a_tap_on_the_sliding_keyboard_types_the_key_drawn_under_it(self):
        page = Page()

        def edit_light_time(tap_at=None):
            """Opens the light time's editor; a shot in the middle of the
            keyboard's slide-in, a tap there if asked; Enter, close, quit."""
            script = Script()
            ms = open_settings(script, page, 300)
            tap(script, ms, page.row_centre(LIGHT_TIME))
            during_slide = ms + TAP_MS + 300
            script.shot(during_slide, Script.WORKDIR + "/sliding.bmp")
            if tap_at:
                tap(script, during_slide, tap_at)
            tap(script, during_slide + 1500, page.enter())
            self.close_and_quit(script, page, during_slide + 2500)
            run = run_program("touch-sliding-keyboard" + ("-tap" if tap_at else ""), script)
            self.assertEqual(1, run.returncode, run.describe())
            return run

        top = keyboard_top_in(edit_light_time().path("sliding.bmp"))
        rest = SCREEN_H - theme_size("sk/keyb-char.png")[1]
        self.assertGreater(top, rest + 20, "the shot must show the keyboard mid-slide")
        # Again, with a tap on the "1" where the shot shows it: the controlled
        # clock puts the keyboard at the same place.
        one_x, one_y = page.digit(1)
        run = edit_light_time(tap_at=(one_x, one_y + top - rest))
        self.assertEqual("51", run.config.get(("FPS", "LightTime")), run.describe())

    def test_a_tap_that_stops_a_gliding_list_only_stops_it(self):
        page = Page()
        script = Script()
        ms = open_settings(script, page, 300)
        x, y = page.row_centre(1)
        released = script.drag(ms, x, y, [(0, -20)] * 5)
        tap(script, released + 60, page.row_centre(2))  # the list is still gliding
        self.close_and_quit(script, page, released + 2000)
        run = run_program("touch-glide-stop", script)
        self.assertEqual(1, run.returncode, run.describe())
        self.assertEqual(SAVED_DEFAULTS, saved_settings(run), run.describe())
        # The settings button, the close button and the quit; no row.
        self.assertEqual(3, len(pulses(run)), run.describe())

    def test_tap_or_drag_is_decided_by_distance_from_the_press(self):
        page = Page()
        cases = [
            ("one fast motion of 90 pixels", [(0, -90)], "true"),
            ("four one-pixel jitters", [(0, 1), (0, -1), (1, 0), (-1, 0)], "false"),
            ("out to the edge of the tap area and back", [(0, -TAP_SLOP), (0, TAP_SLOP)],
             "false"),
            ("just past the tap area", [(0, -TAP_SLOP - 1)], "true"),
        ]
        for label, moves, enable_fade in cases:
            with self.subTest(label):
                script = Script()
                ms = open_settings(script, page, 300)
                x, y = page.row_centre(ENABLE_FADE)
                released = script.drag(ms, x, y, moves)
                self.close_and_quit(script, page, released + 2000)
                run = run_program("touch-" + label.replace(" ", "-"), script)
                self.assertEqual(1, run.returncode, run.describe())
                expected = dict(SAVED_DEFAULTS)
                expected[("SCREEN", "EnableFade")] = enable_fade
                self.assertEqual(expected, saved_settings(run), run.describe())

    def test_a_finger_that_rested_before_lifting_leaves_the_list_where_it_is(self):
        # The same upward drag, lifted at once or after a rest of a second:
        # only the first glides on after the release.
        page = Page()
        rows = (0, page.list_y, SCREEN_W, LAYOUT["kSettingsButtonY"])
        for rest_ms, glides in ((20, True), (1000, False), (150, False)):
            with self.subTest(rest_ms=rest_ms):
                script = Script()
                ms = open_settings(script, page, 300)
                x, y = page.row_centre(2)
                ms = script.drag(ms, x, y, [(0, -3)] * 4 + [(0, -12)] * 3, release=False)
                script.shot(ms + rest_ms - 10, Script.WORKDIR + "/lifted.bmp")
                script.touch_up(ms + rest_ms, x, y - 48)
                script.shot(ms + rest_ms + 1500, Script.WORKDIR + "/settled.bmp")
                script.quit(ms + rest_ms + 3000)
                run = run_program("glide-after-%d" % rest_ms, script)
                self.assertEqual(1, run.returncode, run.describe())
                lifted = load_image(run.path("lifted.bmp")).crop(rows)
                settled = load_image(run.path("settled.bmp")).crop(rows)
                self.assertEqual(glides, lifted.tobytes() != settled.tobytes(), run.describe())

    def test_where_the_close_button_overlaps_the_list_the_list_takes_the_press(self):
        page = Page()
        button_y, list_bottom = LAYOUT["kSettingsButtonY"], LAYOUT["kSettingsListBottom"]
        self.assertLess(button_y, list_bottom, "the button and the list no longer overlap")
        for y in range(button_y, list_bottom + 2):
            closes = y > list_bottom
            with self.subTest(y=y):
                script = Script()
                ms = open_settings(script, page, 300)
                # A drag, not a tap: a tap there may activate the row whose
                # span reaches down to it. The list follows the drag; the
                # button's press closes the page where it is lifted.
                script.shot(ms - 100, Script.WORKDIR + "/before.bmp")
                script.drag(ms, SCREEN_W // 2, y, [(0, -20)] * 3)
                script.shot(ms + 1000, Script.WORKDIR + "/after.bmp")
                script.mark(ms + 4000, "lock screen lit")
                script.mark(ms + 8000, "later")
                script.quit(ms + 9000)
                run = run_program("touch-close-overlap-%d" % y, script)
                self.assertEqual(1, run.returncode, run.describe())
                trace = run.trace
                # Back on the lock screen the light time runs out and it goes
                # dark. A page that stays open is not dark before then (it
                # goes dark later, once it has been left alone for the light
                # time itself).
                lit = trace.index("mark lock screen lit")
                between = trace[lit:trace.index("mark later")]
                if closes:
                    self.assertIn("lcd-sleep 0", between, run.describe())
                self.assertNotIn("lcd-sleep 0", trace[:lit], run.describe())
                # The close vibrates once more than the page's opening.
                self.assertEqual(3 if closes else 2, trace.count("vibrate 50"), run.describe())
                self.assertEqual(SAVED_DEFAULTS, saved_settings(run), run.describe())
                if not closes:
                    # The drag scrolled the list.
                    rows = (0, page.list_y, SCREEN_W, button_y)
                    before = load_image(run.path("before.bmp")).crop(rows)
                    after = load_image(run.path("after.bmp")).crop(rows)
                    self.assertNotEqual(before.tobytes(), after.tobytes(), run.describe())

if __name__ == "__main__":
    unittest.main()
