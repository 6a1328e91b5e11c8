/*
 * Builds one picture that shows the theme images in use and then one by one. The images arrive as
 * 8-bit ThemeFile pixels, are looked up by path and turned into Canvas objects, and the preview
 * functions then layer them back to front. The keyboard preview starts from the settings preview,
 * which starts from the wallpaper, so a change to an earlier step shows in the later ones. Shelves
 * keeps the running position on the sheet, so the order of the Place calls decides where each tile
 * lands.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <string>

#include "theme_geometry.h"
#include "theme_style.h"

using namespace style;

namespace {

constexpr int kSheetWidth = 780;
constexpr int kMargin = 12;
constexpr int kLabelHeight = 16;
// Serves both as the limit below which an image is repeated and as the width it is then shown at.
constexpr int kStripShownWidth = 24;

// Alpha is scaled to 0..1 here while Rgb255 takes the colour bytes as they are, so a stored alpha
// of 128 becomes about 0.502.
Canvas ToCanvas(const Image8& image) {
    Canvas c(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            c.Set(x, y, Rgb255(p[0], p[1], p[2], p[3] / 255.0f));
        }
    return c;
}

// Returns the first file with this path, converted anew on each call. An unknown path gives a 1x1
// canvas instead of an error, so the width and height sums of the callers still work and DrawStrip
// still has a step above zero.
Canvas Find(const std::vector<ThemeFile>& files, const std::string& path) {
    for (const ThemeFile& f : files)
        if (f.path == path) return ToCanvas(f.image);
    return Canvas(1, 1);
}

// Repeats a strip image across the columns x0..x1 with its top at y.
void DrawStrip(Canvas& target, const Canvas& strip, int x0, int x1, int y) {
    // The strip must be at least one pixel wide, or x would never advance.
    for (int x = x0; x <= x1; x += strip.Width())
        target.Draw(strip, x, y);
}

// Draws text with a marker-row bitmap font the way the keyboard does.
void DrawBitmapText(Canvas& target, const Canvas& font, int x, int y, const std::string& text) {
    // Holds the start and end column of each marker run in turn, so run k is bounds[2k] up to, but
    // not including, bounds[2k + 1]. Glyph g fills the columns between run g and run g + 1.
    std::vector<int> bounds;
    for (int col = 0; col < font.Width();) {
        auto isMarker = [&](int c) {
            const Rgba& p = font.At(c, 0);
            // Matches opaque cyan, with a small tolerance because the channels are floats.
            return p.a > 0.5f && p.r < 0.01f && p.g > 0.99f && p.b > 0.99f;
        };
        if (!isMarker(col)) {
            ++col;
            continue;
        }
        bounds.push_back(col);
        while (col < font.Width() && isMarker(col))
            ++col;
        bounds.push_back(col);
    }
    // Two runs are needed to enclose one glyph, and the fallback advance below reads bounds[2].
    if (bounds.size() < 4) return;
    // The unsigned type keeps bytes above 127 from turning into negative glyph numbers.
    for (unsigned char ch : text) {
        int g = ch - theme::kFirstGlyph;
        // Spaces, control characters and characters past the last marker run draw nothing and move
        // on by the width of the first glyph. The second test also guards the read of bounds[o +
        // 2] below.
        if (ch <= ' ' || 2 * g + 3 >= static_cast<int>(bounds.size())) {
            x += bounds[2] - bounds[1];
            continue;
        }
        // Points at the end of the run left of the glyph. With runs 10..14 and 22..26, the copied
        // columns are 12 to 23, reaching half way into both runs so that ink hanging over the
        // advance is kept. Column 14 lands on x, and x then grows by 8.
        int o = 2 * g + 1;
        int srcLeft = (bounds[o - 1] + bounds[o]) / 2;
        int srcRight = (bounds[o + 1] + bounds[o + 2]) / 2;
        int dstLeft = x - (bounds[o] - bounds[o - 1]) / 2;
        // Row 0 holds the markers, so copying starts at row 1 and the target row is one less.
        for (int sy = 1; sy < font.Height(); ++sy)
            for (int sx = srcLeft; sx < srcRight; ++sx)
                target.Blend(dstLeft + sx - srcLeft, y + sy - 1, font.At(sx, sy), 1.0f);
        x += bounds[o + 1] - bounds[o];
    }
}

// Measures the ink by drawing the text and finding the rightmost painted column, so trailing
// spaces do not count. This relies on a new Canvas starting out transparent, and the result cannot
// exceed the scratch width of 2000.
int BitmapTextWidth(const Canvas& font, const std::string& text) {
    Canvas scratch(2000, font.Height());
    DrawBitmapText(scratch, font, 0, 0, text);
    int right = 0;
    for (int y = 0; y < scratch.Height(); ++y)
        for (int x = 0; x < scratch.Width(); ++x)
            if (scratch.At(x, y).a > 0) right = std::max(right, x + 1);
    return right;
}

// The wallpaper sets the size of the result, and each widget background goes down before the parts
// that lie on it. Text is centred on the widget's own width, not on the screen's.
Canvas LockScreenPreview(const std::vector<ThemeFile>& files, FontSet& fonts) {
    Canvas screen = Find(files, "wallpaper.png");
    Canvas info = Find(files, "wdg_info/bg.png");
    Canvas button = Find(files, "wdg_info/but.png");
    screen.Draw(info, 0, 0);
    screen.Draw(button, (info.Width() - button.Width()) / 2, 2);
    // This font is used again after Regular(47) below, so FontSet must keep earlier references
    // valid when it hands out another size.
    const TrueTypeFont& small = fonts.Regular(16);
    DrawText(screen, small, "Phone Locked", (info.Width() - TextWidth(small, "Phone Locked")) / 2,
             42, kWhite);
    Canvas clock = Find(files, "wdg_clock/bg.png");
    const int clockY = 120;
    screen.Draw(clock, 0, clockY);
    const TrueTypeFont& big = fonts.Regular(47);
    DrawText(screen, big, "09:41", (clock.Width() - TextWidth(big, "09:41")) / 2, clockY, kWhite);
    const std::string date = "28 September 2026";
    DrawText(screen, small, date, (clock.Width() - TextWidth(small, date)) / 2,
             clockY + theme::kClockDateOffset, kWhite);
    Canvas slider = Find(files, "wdg_unlock/bg.png");
    // Aligns the slider with the bottom edge of the screen; the arrow is then placed relative to
    // the slider's top.
    int sliderY = theme::kScreenHeight - slider.Height();
    screen.Draw(slider, 0, sliderY);
    screen.Draw(Find(files, "wdg_unlock/arrow.png"), 20, sliderY + 17);
    return screen;
}

Canvas SettingsPreview(const std::vector<ThemeFile>& files, FontSet& fonts) {
    Canvas screen = Find(files, "wallpaper.png");
    screen.Draw(Find(files, "settings/bg.png"), 0, 0);
    Canvas divider = Find(files, "settings/delim1.png");
    screen.Draw(divider, 0, theme::kSettingsTopDividerY);
    screen.Draw(divider, 0, theme::kSettingsBottomDividerY);
    const TrueTypeFont& font = fonts.Regular(16);
    DrawText(screen, font, "SETTINGS", (theme::kScreenWidth - TextWidth(font, "SETTINGS")) / 2,
             theme::kSettingsTitleY, kWhite);
    const char* rows[][2] = {
        {"Show top panel at startup", "NO"}, {"Show bottom panel at st...", "NO"},
        {"Enable brightness fade", "YES"},   {"Normal LCD Sleep time (...", "30"},
        {"Vorla LCD Sleep time (sec)", "5"}, {"Screen slide speed", "25"}};
    Canvas rowDivider = Find(files, "settings/delim0.png");
    const int innerX = theme::kSettingsListX + theme::kSettingsListInset;
    // The first row starts below the top divider's height plus the list's offset and inset. From
    // here on, top is the y of the next row to draw.
    int top = divider.Height() + theme::kSettingsListTopOffset + theme::kSettingsListInset;
    const int bottom = theme::kSettingsBottomDividerY;
    for (const auto& row : rows) {
        int rowHeight = 2 * font.Height();
        // A row is a label line with its value line below. A row that would cross the bottom
        // divider ends the list, so with a line height of 19 a row needs 38 free pixels.
        if (top + rowHeight > bottom) break;
        DrawText(screen, font, row[0], innerX, top, kWhite);
        DrawText(screen, font, row[1], innerX, top + font.Height(), kWhite);
        top += rowHeight + theme::kListRowGap;
        // By now top belongs to the next row, so the divider is placed by going back up from it.
        // The divider image is read at the screen's own column x, not from its left edge, so it is
        // taken to span those columns.
        for (int x = innerX;
             x < theme::kSettingsListX + theme::kSettingsListWidth - theme::kSettingsListInset; ++x)
            for (int y = 0; y < rowDivider.Height(); ++y)
                screen.Blend(x, top - theme::kListDividerRise + y, rowDivider.At(x, y), 1.0f);
    }
    Canvas close = Find(files, "settings/but.png");
    screen.Draw(close, (theme::kScreenWidth - close.Width()) / 2, theme::kSettingsButtonY);
    return screen;
}

// Covers the settings page with the keyboard's images from the background upwards. The title goes
// on before the head image, so opaque parts of the head hide any title text beneath them.
Canvas KeyboardPreview(const std::vector<ThemeFile>& files, FontSet& fonts, bool withPressedKey) {
    Canvas screen = SettingsPreview(files, fonts);
    screen.Draw(Find(files, "sk/bkg.png"), 0, 0);
    Canvas head = Find(files, "sk/head.png");
    DrawStrip(screen, Find(files, "sk/head-bkg.png"), 0, theme::kScreenWidth, 0);
    Canvas title = Find(files, "sk/font2.png");
    const std::string titleText = "Normal LCD Sleep time (sec)";
    // The font image is one row taller than its glyphs because of the marker row, hence the - 1.
    // With a head of 40 and a font image of 17, the title starts at (40 - 16) / 2 + 1 = 13.
    DrawBitmapText(screen, title, (theme::kScreenWidth - BitmapTextWidth(title, titleText)) / 2,
                   (head.Height() - (title.Height() - 1)) / 2 + 1, titleText);
    screen.Draw(head, 0, 0);
    Canvas keyboard = Find(files, "sk/keyb-num.png");
    int keyboardY = theme::kScreenHeight - keyboard.Height();
    Canvas tbox = Find(files, "sk/tbox.png");
    // Centres the text box in the gap between head and keyboard. With the head ending at 40, the
    // keyboard starting at 300 and a box of 60, the box starts at 40 + 200 / 2 = 140.
    int tboxY = head.Height() + (keyboardY - head.Height() - tbox.Height()) / 2;
    int tboxX = (theme::kScreenWidth - tbox.Width()) / 2;
    screen.Draw(tbox, tboxX, tboxY);
    Canvas text = Find(files, "sk/font1.png");
    DrawBitmapText(screen, text, tboxX + tbox.Width() / 2 - BitmapTextWidth(text, "305") / 2,
                   tboxY + (tbox.Height() - (text.Height() - 1)) / 2 + 1, "305");
    Canvas plate = Find(files, "sk/keyb-bkg.png");
    // Lifts the plate by the height it has over the keyboard, so both end at the bottom of the
    // screen. It must be drawn before the keyboard, whose transparent gaps let it show through.
    DrawStrip(screen, plate, 0, theme::kScreenWidth,
              keyboardY - (plate.Height() - keyboard.Height()));
    screen.Draw(keyboard, 0, keyboardY);
    if (withPressedKey) {
        Canvas pressed = Find(files, "sk/keyb-num-pressed.png");
        // Copies just this key's rectangle from the pressed image over the idle one. Key
        // rectangles are relative to the keyboard image, so keyboardY is added for the screen but
        // not for reading.
        const theme::KeyRect& key = theme::kNumberKeys[4];
        for (int y = 0; y < key.h; ++y)
            for (int x = 0; x < key.w; ++x)
                screen.Blend(key.x + x, keyboardY + key.y + y, pressed.At(key.x + x, key.y + y),
                             1.0f);
        Canvas headPressed = Find(files, "sk/head-pressed.png");
        // The head is drawn at the screen's origin, so its key rectangle needs no offset.
        const theme::KeyRect& hide = theme::kHideKey;
        for (int y = 0; y < hide.h; ++y)
            for (int x = 0; x < hide.w; ++x)
                screen.Blend(hide.x + x, hide.y + y, headPressed.At(hide.x + x, hide.y + y), 1.0f);
    }
    return screen;
}

// Cells are 6 pixels square and counted from the tile's own corner, so each tile starts with a
// dark cell. At x = 7, y = 3 the sum is 1 + 0, which is odd and gives the light grey.
void Checkerboard(Canvas& c, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Set(x0 + x, y0 + y,
                  ((x / 6 + y / 6) % 2) ? Rgb255(200, 200, 200) : Rgb255(160, 160, 160));
}

// Lays out the tiles left to right, wrapping to a new shelf when full.
class Shelves {
public:
    // The sheet is borrowed and must outlive this object.
    explicit Shelves(Canvas* sheet) : sheet_(sheet) {}
    void Place(const Canvas& tile, const std::string& label, const TrueTypeFont& font,
               bool checker) {
        // The wider of tile and label counts, so a long label under a narrow tile does not run
        // into its neighbour.
        int w = std::max(tile.Width(), TextWidth(font, label));
        // The usable right edge is 780 - 12 = 768. At x_ = 700 a tile of 80 would end at 780 and
        // moves to a new shelf. The height is not checked here.
        if (x_ + w > kSheetWidth - kMargin) NewShelf();
        DrawText(*sheet_, font, label, x_, y_, Rgb255(20, 20, 20));
        if (checker) Checkerboard(*sheet_, x_, y_ + kLabelHeight, tile.Width(), tile.Height());
        sheet_->Draw(tile, x_, y_ + kLabelHeight);
        x_ += w + kMargin;
        shelfHeight_ = std::max(shelfHeight_, kLabelHeight + tile.Height());
    }
    // Moves down by the tallest tile of the shelf just closed. Calling it on an empty shelf still
    // adds one margin.
    void NewShelf() {
        x_ = kMargin;
        y_ += shelfHeight_ + kMargin;
        shelfHeight_ = 0;
    }
    // Counts the shelf still being filled, plus a margin below it.
    int Bottom() const { return y_ + shelfHeight_ + kMargin; }

private:
    Canvas* sheet_;
    int x_ = kMargin;
    int y_ = kMargin;
    int shelfHeight_ = 0;
};

// Strips one pixel wide are shown repeated so that their colours can be seen.
Canvas Widened(const Canvas& image) {
    if (image.Width() >= kStripShownWidth) return image;
    Canvas wide(kStripShownWidth, image.Height());
    // The image must not be of zero width, since its width is the step. A 5 pixel strip is drawn
    // at 0, 5, 10, 15 and 20.
    for (int x = 0; x < kStripShownWidth; x += image.Width())
        wide.Draw(image, x, 0);
    return wide;
}

// The caller must keep x0 + width within the image, as the columns are read without clamping.
Canvas Slice(const Canvas& image, int x0, int width) {
    Canvas slice(width, image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < width; ++x)
            slice.Set(x, y, image.At(x0 + x, y));
    return slice;
}

void PlaceAll(Shelves& shelves, const std::vector<ThemeFile>& files, FontSet& fonts) {
    const TrueTypeFont& label = fonts.Regular(10);
    shelves.Place(LockScreenPreview(files, fonts), "lock screen", label, false);
    shelves.Place(SettingsPreview(files, fonts), "settings", label, false);
    shelves.Place(KeyboardPreview(files, fonts, true), "keyboard (5 and hide pressed)", label,
                  false);
    shelves.NewShelf();
    for (const ThemeFile& f : files) {
        Canvas tile = Widened(ToCanvas(f.image));
        // The second loop applies the same limit the other way round, so change both together or
        // images will be shown twice or left out.
        if (tile.Width() > theme::kScreenWidth * 2) continue;  // fonts: placed below, on their own
        // The label gives the size of the stored image, not that of the widened tile.
        shelves.Place(
            tile,
            f.path + " " + std::to_string(f.image.width) + "x" + std::to_string(f.image.height),
            label, true);
    }
    shelves.NewShelf();
    // Images wider than the sheet (the bitmap fonts) are shown in slices.
    const int sliceWidth = kSheetWidth - 2 * kMargin;
    for (const ThemeFile& f : files) {
        if (f.image.width <= theme::kScreenWidth * 2) continue;
        Canvas image = ToCanvas(f.image);
        for (int x = 0; x < image.Width(); x += sliceWidth) {
            shelves.Place(Slice(image, x, std::min(sliceWidth, image.Width() - x)),
                          f.path + (x == 0 ? "" : " (continued)"), label, true);
            // Puts the next slice below this one, even when a short last slice leaves room beside
            // it.
            shelves.NewShelf();
        }
    }
}

}  // namespace

Canvas BuildContactSheet(const std::vector<ThemeFile>& files, const ThemeFonts& fontPaths) {
    FontSet fonts(fontPaths);
    // Lay out once on a tall canvas to learn the height, then crop.
    Canvas tall(kSheetWidth, 4000, Rgb255(236, 236, 236));
    Shelves shelves(&tall);
    PlaceAll(shelves, files, fonts);
    // A layout that needs 2500 rows gives a 780x2500 sheet; anything beyond the 4000 rows of the
    // tall canvas is cut off.
    Canvas sheet(kSheetWidth, std::min(tall.Height(), shelves.Bottom()));
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.Set(x, y, tall.At(x, y));
    return sheet;
}
