/*
 * Loads a theme's images, compares their sizes and a few of their pixels with the geometry
 * constants and the configuration defaults, and collects a line of text for each mismatch found.
 * Run goes through the widgets, the settings page and the soft keyboard in turn. The checks share
 * an image cache and a font cache, so a file used by several of them is loaded and reported once.
 * A check that gets a null image skips the comparisons that need it, because the failed load has
 * already added its own line.
 */
#include "theme_check.h"

#include <SDL_ttf.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>

#include "config_keys.h"
#include "image_pixels.h"
#include "theme_geometry.h"

namespace {

using theme::kScreenHeight;
using theme::kScreenWidth;

// The widest texts the widgets show with the default sizes.
constexpr const char* kWidestTime = "00:00";
// Measured with the small font, whereas the time is measured with the big one.
constexpr const char* kWidestDate = "30 September 2000";

// unique_ptr does not call its deleter on null, so a font that failed to open can be stored like
// an open one.
struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// Meant for one Run per object: problems_ is not cleared, so a second Run would add the size
// mismatches again.
class ThemeChecker {
public:
    ThemeChecker(std::string dir, std::string fontPath)
        : dir_(std::move(dir)), fontPath_(std::move(fontPath)) {}

    // The checks load what they need on demand, so their order here only decides the order of the
    // reported lines.
    std::vector<std::string> Run() {
        CheckClock();
        CheckInfoPanel();
        CheckUnlockSlider();
        CheckSettings();
        CheckKeyboard();
        CheckScreenCover("wallpaper.png", "the screen");
        return problems_;
    }

private:
    // The attribute lets the compiler check the arguments against the format. It counts the hidden
    // this as argument 1, so the format is number 3 and the values start at 4.
    void Report(const std::string& subject, const char* format, ...)
        __attribute__((format(printf, 3, 4))) {
        char text[512];
        va_list args;
        va_start(args, format);
        // A longer text is cut to 511 characters and a terminator. The subject is joined on
        // afterwards, outside this buffer, so a long path is not cut.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        problems_.push_back(subject + ": " + text);
    }

    // The image, or null when it is missing or unreadable (reported once).
    const Pixels* Image(const std::string& name) {
        auto found = images_.find(name);
        // A cached null means that the load failed earlier and was reported then, so it is
        // returned without a second line.
        if (found != images_.end()) return found->second.get();
        auto pixels = std::make_unique<Pixels>();
        std::string error;
        switch (LoadPixels(dir_ + "/" + name, pixels.get(), &error)) {
        case LoadStatus::Ok: break;
        case LoadStatus::Missing:
            Report(name, "missing");
            pixels.reset();
            break;
        case LoadStatus::Unreadable:
            Report(name, "unreadable (%s)", error.c_str());
            pixels.reset();
            break;
        }
        // The map owns the pixels on the heap and entries are not removed, so a returned pointer
        // stays valid while later images are loaded. Checks rely on this when they hold several
        // images at once.
        return (images_[name] = std::move(pixels)).get();
    }

    // Line height and text width of the program's font at a size; 0 when the
    // font cannot be opened (reported once).
    TTF_Font* Font(int size) {
        auto found = fonts_.find(size);
        if (found != fonts_.end()) return found->second.get();
        FontPtr font(TTF_OpenFont(fontPath_.c_str(), size));
        // fonts_ is empty only until the first size has been tried, and a failure is cached as
        // null too. A bad path therefore gives one line, not one for the small size and another
        // for the big one.
        if (!font && fonts_.empty())
            Report(fontPath_, "cannot open this font to measure the text lines");
        return (fonts_[size] = std::move(font)).get();
    }
    // The 0 returned without a font lets the callers go on: their required height shrinks to the
    // text's row offset alone.
    int LineHeight(int size) {
        TTF_Font* font = Font(size);
        return font ? TTF_FontHeight(font) : 0;
    }
    int TextWidth(int size, const char* text) {
        TTF_Font* font = Font(size);
        int w = 0, h = 0;
        // TTF_SizeText returns 0 on success. On failure the width counts as 0, and since no image
        // is narrower than that, the width comparisons stay silent.
        return font && TTF_SizeText(font, text, &w, &h) == 0 ? w : 0;
    }

    void CheckFitsScreenWidth(const std::string& name, const Pixels& p) {
        if (p.width > kScreenWidth)
            Report(name, "is %d pixels wide; the screen is %d", p.width, kScreenWidth);
    }

    // Larger images pass; a report needs just one of the two dimensions to fall short.
    void CheckScreenCover(const std::string& name, const char* what) {
        const Pixels* p = Image(name);
        if (p && (p->width < kScreenWidth || p->height < kScreenHeight))
            Report(name, "is %dx%d; it must cover %s (%dx%d)", p->width, p->height, what,
                   kScreenWidth, kScreenHeight);
    }

    // Also serves as the presence check for the pressed images, since Image reports a missing file
    // even when the comparison is then skipped.
    void CheckSameSize(const std::string& pressed, const std::string& idle) {
        const Pixels* p = Image(pressed);
        const Pixels* i = Image(idle);
        if (p && i && (p->width != i->width || p->height != i->height))
            Report(pressed, "is %dx%d but %s is %dx%d; a pressed image must match its idle image",
                   p->width, p->height, idle.c_str(), i->width, i->height);
    }

    void CheckClock() {
        const std::string name = "wdg_clock/bg.png";
        const Pixels* p = Image(name);
        if (!p) return;
        CheckFitsScreenWidth(name, *p);
        const int small = keys::FontSmall.def, big = keys::FontBig.def;
        // The date line starts at the offset and takes one line height, so with an offset of 80
        // and a line of 20 rows the image would need 100.
        int needed = theme::kClockDateOffset + LineHeight(small);
        if (p->height < needed)
            Report(name, "is %d rows high; the date line, %d rows below its top, needs %d",
                   p->height, theme::kClockDateOffset, needed);
        // Both panels keep a strip on screen while hidden, so the clock has the screen's height
        // less those two strips.
        int room = kScreenHeight - keys::InfoMinVisible.def - keys::UnlockMinVisible.def;
        if (p->height > room)
            Report(name, "is %d rows high; only %d rows lie between the hidden panels", p->height,
                   room);
        int timeWidth = TextWidth(big, kWidestTime), dateWidth = TextWidth(small, kWidestDate);
        if (p->width < timeWidth)
            Report(name, "is %d pixels wide; the time line \"%s\" is %d", p->width, kWidestTime,
                   timeWidth);
        if (p->width < dateWidth)
            Report(name, "is %d pixels wide; the date line \"%s\" is %d", p->width, kWidestDate,
                   dateWidth);
    }

    void CheckInfoPanel() {
        const std::string name = "wdg_info/bg.png";
        const Pixels* panel = Image(name);
        if (panel) {
            CheckFitsScreenWidth(name, *panel);
            const int minVisible = keys::InfoMinVisible.def, statusY = keys::InfoStatusY.def;
            if (panel->height < minVisible)
                Report(name, "is %d rows high, less than the %d rows shown while it is hidden",
                       panel->height, minVisible);
            // The status line has to fit as a whole, so its line height is added to the row where
            // it starts.
            int needed = statusY + LineHeight(keys::FontSmall.def);
            if (panel->height < needed)
                Report(name, "is %d rows high; the status line at row %d needs %d", panel->height,
                       statusY, needed);
        }
        const Pixels* button = Image("wdg_info/but.png");
        // The button's place is relative to the panel, so neither test means anything without both
        // images.
        if (panel && button) {
            const int buttonY = keys::InfoButtonY.def, statusY = keys::InfoStatusY.def;
            if (button->width > panel->width || buttonY + button->height > panel->height)
                Report("wdg_info/but.png", "is %dx%d; at row %d it does not fit in the %dx%d panel",
                       button->width, button->height, buttonY, panel->width, panel->height);
            else if (buttonY + button->height > statusY)
                Report("wdg_info/but.png",
                       "is %d rows high; at row %d it covers the status line at row %d",
                       button->height, buttonY, statusY);
        }
        // Outside the block above, so that the pressed image is looked for even when the panel or
        // the button failed to load.
        CheckSameSize("wdg_info/butp.png", "wdg_info/but.png");
    }

    void CheckUnlockSlider() {
        const std::string name = "wdg_unlock/bg.png";
        const Pixels* panel = Image(name);
        const int arrowX = keys::ArrowX.def, arrowXMax = keys::ArrowXMax.def,
                  arrowY = keys::ArrowY.def;
        if (panel) {
            CheckFitsScreenWidth(name, *panel);
            if (panel->width < arrowXMax)
                Report(name, "is %d pixels wide; the arrow's track ends at x %d", panel->width,
                       arrowXMax);
            if (panel->height < keys::UnlockMinVisible.def)
                Report(name, "is %d rows high, less than the %d rows shown while it is hidden",
                       panel->height, keys::UnlockMinVisible.def);
        }
        const Pixels* arrow = Image("wdg_unlock/arrow.png");
        // The panel's own checks are done by now; what follows needs the arrow.
        if (!arrow) return;
        // Equality is reported too, because an arrow that just fills the track cannot move. On a
        // track from x 10 to 110, a 100-pixel arrow gives 110 >= 110 and is reported, while a
        // 99-pixel one has one pixel of travel.
        if (arrowX + arrow->width >= arrowXMax)
            Report("wdg_unlock/arrow.png",
                   "is %d pixels wide; the track from x %d to %d leaves it no room to move",
                   arrow->width, arrowX, arrowXMax);
        if (panel && arrowY + arrow->height > panel->height)
            Report("wdg_unlock/arrow.png",
                   "is %d rows high; at row %d it reaches below the %d-row panel", arrow->height,
                   arrowY, panel->height);
    }

    void CheckSettings() {
        CheckScreenCover("settings/bg.png", "the page");
        if (const Pixels* d = Image("settings/delim1.png")) {
            // Dividers must match the screen's width exactly; a narrower one is reported as well
            // as a wider one.
            if (d->width != kScreenWidth)
                Report("settings/delim1.png",
                       "is %d pixels wide; the page's dividers must be %d wide", d->width,
                       kScreenWidth);
            // The list lies between the dividers: y D + 25, height 254 - D, of
            // which 5 rows on each side are margin.
            const int listRoom = theme::kSettingsBottomDividerY - theme::kSettingsTopDividerY;
            // Taking the 254 and 5 of the comment above, a divider of 243 rows passes with 243 +
            // 10 = 253 and leaves the list one row, while 244 reaches 254 and is reported.
            if (d->height + 2 * theme::kSettingsListInset >= listRoom)
                Report("settings/delim1.png",
                       "is %d rows high; it leaves no room for the list between the dividers",
                       d->height);
        }
        if (const Pixels* d = Image("settings/delim0.png")) {
            if (d->width != kScreenWidth)
                Report("settings/delim0.png",
                       "is %d pixels wide; the list's row divider must be %d wide", d->width,
                       kScreenWidth);
            const int gapRoom = theme::kListDividerRise;
            // A divider as high as the gap still passes, as it does not reach into a row.
            if (d->height > gapRoom)
                Report("settings/delim0.png",
                       "is %d rows high; the gap between rows holds at most %d", d->height,
                       gapRoom);
        }
        if (const Pixels* b = Image("settings/but.png")) {
            CheckFitsScreenWidth("settings/but.png", *b);
            // The sum is the first row below the button, so it may equal the screen height.
            if (theme::kSettingsButtonY + b->height > kScreenHeight)
                Report("settings/but.png",
                       "is %d rows high; from y %d it reaches below the screen's %d rows",
                       b->height, theme::kSettingsButtonY, kScreenHeight);
        }
        CheckSameSize("settings/butp.png", "settings/but.png");
    }

    void CheckKeyboard() {
        // Either font may come back null, when it failed to load or is too low to hold glyphs, and
        // the comparisons below then skip it.
        const Pixels* font1 = CheckBitmapFont("sk/font1.png");
        const Pixels* font2 = CheckBitmapFont("sk/font2.png");
        CheckScreenCover("sk/bkg.png", "the screen");
        const Pixels* tbox = Image("sk/tbox.png");
        if (tbox) CheckFitsScreenWidth("sk/tbox.png", *tbox);
        // The font's top row holds the markers and is not part of a line, hence the - 1: a 21-row
        // image has 20-row lines.
        if (tbox && font1 && font1->height - 1 > tbox->height)
            Report("sk/font1.png", "has %d-row lines, taller than the %d-row text box",
                   font1->height - 1, tbox->height);
        const Pixels* head = CheckHead();
        if (head && font2 && font2->height - 1 > head->height)
            Report("sk/font2.png", "has %d-row lines, taller than the %d-row head",
                   font2->height - 1, head->height);
        const Pixels* keyboard = CheckKeyboardImages();
        if (const Pixels* strip = Image("sk/head-bkg.png");
            strip && head && strip->height < head->height)
            Report("sk/head-bkg.png",
                   "is %d rows high, less than the %d-row head: the head cannot slide out of view",
                   strip->height, head->height);
        if (const Pixels* strip = Image("sk/keyb-bkg.png");
            strip && keyboard && strip->height < keyboard->height)
            Report("sk/keyb-bkg.png",
                   "is %d rows high, less than the %d-row keyboard it lies behind", strip->height,
                   keyboard->height);
        // The head, the text box and the keyboard are stacked, so the first two share the rows
        // above the keyboard. If 40 rows were left there, a 20-row head and a 20-row box would
        // just fit.
        if (head && tbox && keyboard &&
            head->height + tbox->height > kScreenHeight - keyboard->height)
            Report("sk/tbox.png",
                   "does not fit between the %d-row head and the keyboard's top at y %d",
                   head->height, kScreenHeight - keyboard->height);
    }

    // Returns the head even after reporting a size problem, since the caller still compares other
    // images with its height.
    const Pixels* CheckHead() {
        const Pixels* head = Image("sk/head.png");
        if (head) {
            CheckFitsScreenWidth("sk/head.png", *head);
            CheckKeyInside("sk/head.png", *head, theme::kHideKey);
        }
        CheckSameSize("sk/head-pressed.png", "sk/head.png");
        return head;
    }

    // The keyboard's size is fixed by "keyb-char", for both layouts.
    const Pixels* CheckKeyboardImages() {
        const Pixels* keyboard = Image("sk/keyb-char.png");
        if (keyboard) {
            CheckFitsScreenWidth("sk/keyb-char.png", *keyboard);
            if (keyboard->height > kScreenHeight)
                Report("sk/keyb-char.png", "is %d rows high; the screen has %d", keyboard->height,
                       kScreenHeight);
        }
        CheckSameSize("sk/keyb-char-pressed.png", "sk/keyb-char.png");
        if (const Pixels* numbers = Image("sk/keyb-num.png")) {
            // The key table is tested against the image of its own layout, so a key outside it is
            // found even when keyb-char is missing.
            for (const theme::KeyRect& key : theme::kNumberKeys)
                CheckKeyInside("sk/keyb-num.png", *numbers, key);
            if (keyboard &&
                (numbers->width != keyboard->width || numbers->height != keyboard->height))
                Report("sk/keyb-num.png",
                       "is %dx%d but sk/keyb-char.png, which places both layouts, is %dx%d",
                       numbers->width, numbers->height, keyboard->width, keyboard->height);
        }
        CheckSameSize("sk/keyb-num-pressed.png", "sk/keyb-num.png");
        return keyboard;
    }

    void CheckKeyInside(const std::string& name, const Pixels& p, const theme::KeyRect& key) {
        // A key covers the columns from x up to, but not including, x + w. In a 100-pixel image a
        // key at x 90 with width 10 fits, and one at x 91 does not.
        if (key.x < 0 || key.y < 0 || key.x + key.w > p.width || key.y + key.h > p.height)
            Report(name, "key \"%s\" (x %d, y %d, %dx%d) lies outside the %dx%d image", key.label,
                   key.x, key.y, key.w, key.h, p.width, p.height);
    }

    // The marker runs of a font's top row, as [start, end) column pairs.
    static std::vector<std::pair<int, int>> MarkerRuns(const Pixels& p) {
        std::vector<std::pair<int, int>> runs;
        // Alpha is left out of the comparison, so a transparent cyan pixel counts as a marker too.
        auto isMarker = [&](int x) {
            const uint8_t* c = p.At(x, 0);
            return c[0] == theme::kMarkerR && c[1] == theme::kMarkerG && c[2] == theme::kMarkerB;
        };
        // No step in the loop header: x moves on either over a single other pixel or over a whole
        // run.
        for (int x = 0; x < p.width;) {
            if (!isMarker(x)) {
                ++x;
                continue;
            }
            int start = x;
            // The bound must be tested first, or a run touching the right edge would read past the
            // row. Such a run ends at p.width. With markers in columns 2, 3, 6 and 7 of 8, the
            // result is [2, 4) and [6, 8).
            while (x < p.width && isMarker(x))
                ++x;
            runs.emplace_back(start, x);
        }
        return runs;
    }

    // A glyph's pixel shows when it is neither the font's transparent colour
    // (its bottom-left pixel) nor fully transparent.
    static bool HasVisiblePixel(const Pixels& p, int x0, int x1) {
        const uint8_t* key = p.At(0, p.height - 1);
        // Starts at row 1, because row 0 holds the markers.
        for (int y = 1; y < p.height; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* c = p.At(x, y);
                bool keyed = c[0] == key[0] && c[1] == key[1] && c[2] == key[2];
                if (!keyed && c[3] != 0) return true;
            }
        return false;
    }

    const Pixels* CheckBitmapFont(const std::string& name) {
        const Pixels* p = Image(name);
        if (!p) return nullptr;
        // Below two rows the bottom-left pixel would lie in the marker row itself. Null is
        // returned so that the keyboard checks do not use the height.
        if (p->height < 2) {
            Report(name,
                   "is %d rows high; a font needs its marker row and at least one row of glyphs",
                   p->height);
            return nullptr;
        }
        std::vector<std::pair<int, int>> runs = MarkerRuns(*p);
        // Each glyph lies between two runs, so n glyphs need n + 1 of them: the 94 from '!' to '~'
        // need 95.
        const int needed = theme::kGlyphCount + 1;
        if (runs.empty()) {
            Report(name,
                   "has no marker runs (cyan 0,255,255) on its top row; the glyphs '%c' to '%c' "
                   "need %d",
                   theme::kFirstGlyph, theme::kLastGlyph, needed);
            // The height is still usable, so the caller can compare it with the text box or the
            // head.
            return p;
        }
        // Extra runs are accepted; the glyph loop below stops at kGlyphCount.
        if (static_cast<int>(runs.size()) < needed)
            Report(name, "has %zu marker runs; the glyphs '%c' to '%c' need %d", runs.size(),
                   theme::kFirstGlyph, theme::kLastGlyph, needed);
        const uint8_t* key = p->At(0, p->height - 1);
        if (key[0] == theme::kMarkerR && key[1] == theme::kMarkerG && key[2] == theme::kMarkerB)
            Report(name, "its bottom-left pixel, the transparent colour, is the marker colour");
        // Written as g + 1 < size so that a short font is checked as far as its runs go: three
        // runs give two glyphs. The glyph's columns run from the end of run g to the start of run
        // g + 1.
        for (size_t g = 0; g + 1 < runs.size() && g < static_cast<size_t>(theme::kGlyphCount); ++g)
            if (!HasVisiblePixel(*p, runs[g].second, runs[g + 1].first))
                Report(name, "glyph '%c' has no visible pixels",
                       static_cast<char>(theme::kFirstGlyph + g));
        return p;
    }

    std::string dir_;
    std::string fontPath_;
    // A null entry records an image that could not be loaded.
    std::map<std::string, std::unique_ptr<Pixels>> images_;
    // Keyed by size; null records a size that could not be opened.
    std::map<int, FontPtr> fonts_;
    std::vector<std::string> problems_;
};

}  // namespace

// Where this file does not exist, the checker adds one line about the font and counts text sizes
// as 0.
std::string DefaultCheckFont() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The checker is a temporary, so its fonts are closed before this returns and the caller may shut
// SDL_ttf down afterwards.
std::vector<std::string> CheckTheme(const std::string& dir, const std::string& fontPath) {
    return ThemeChecker(dir, fontPath).Run();
}
