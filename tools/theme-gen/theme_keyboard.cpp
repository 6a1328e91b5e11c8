// The soft keyboard's twelve images. The keyboard makes its surfaces
// transparent by a magenta colour key, so these images are either opaque or
// transparent magenta pixel by pixel (see style::Keyed), and their fonts are
// antialiased over the colours they are drawn on.
#include <string>

#include "bitmap_font.h"
#include "theme_geometry.h"
#include "theme_style.h"

using namespace style;

namespace {

constexpr int kHeadHeight = 24;
constexpr int kKeyboardHeight = 104;
constexpr int kPlateHeight = 108;  // "keyb-bkg": reaches 4 rows above the keys' image
constexpr int kTextBoxWidth = 220, kTextBoxHeight = 34;
// The dimmed screen that the text box's rounded corners lie on, near enough.
const Rgba kDimmedScreen = Rgb255(20, 22, 30);
const Rgba kFieldColour = Rgb255(246, 247, 250);
const Rgba kFieldText = Rgb255(24, 30, 46);

Rgba HeadStripColour(int row) {
    return Mix(Rgb255(54, 64, 92), Rgb255(30, 36, 54), row / float(kHeadHeight - 1));
}

Rgba PlateColour(int row) {
    if (row == 0) return Rgb255(10, 12, 18);
    if (row == 1) return Rgb255(96, 108, 136);
    return Mix(Rgb255(48, 53, 68), Rgb255(22, 24, 32), (row - 2) / float(kPlateHeight - 3));
}

Image8 Strip(int height, Rgba (*colour)(int row)) {
    Canvas c(1, height);
    for (int y = 0; y < height; ++y)
        c.Set(0, y, colour(y));
    return Quantise(c);
}

Image8 Head(bool pressed) {
    Canvas c(theme::kScreenWidth, kHeadHeight);
    for (int x = 0; x < theme::kScreenWidth; ++x) {
        c.Set(x, kHeadHeight - 2, kAccent);
        c.Set(x, kHeadHeight - 1, Rgb255(10, 14, 24));
    }
    const theme::KeyRect& k = theme::kHideKey;
    float x0 = float(k.x), y0 = float(k.y), x1 = float(k.x + k.w), y1 = float(k.y + k.h);
    DrawButtonFace(c, x0, y0, x1, y1, 4, pressed ? kPressedTop : kButtonTop,
                   pressed ? kPressedBottom : kButtonBottom);
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    Shape chevron = Union(Segment(cx - 5.5f, cy + 2.5f, cx, cy - 3, 2.4f),
                          Segment(cx, cy - 3, cx + 5.5f, cy + 2.5f, 2.4f));
    Fill(c, chevron, Solid(kWhite));
    return Keyed(c, HeadStripColour);
}

Image8 TextBox() {
    Canvas c(kTextBoxWidth, kTextBoxHeight);
    Shape box = RoundRect(0.5f, 0.5f, kTextBoxWidth - 0.5f, kTextBoxHeight - 0.5f, 7);
    Fill(c, box, Solid(kFieldColour));
    Fill(c, Outline(box, 2), Solid(kAccent));
    return Keyed(c, [](int) { return kDimmedScreen; });
}

struct KeyLook {
    Rgba top, bottom;
};

KeyLook IdleLook(const theme::KeyRect& key) {
    std::string label = key.label;
    if (label == "Enter") return {Rgb255(46, 128, 206), Rgb255(26, 84, 152)};
    if (label == "Backspace") return {Rgb255(112, 90, 104), Rgb255(78, 60, 74)};
    return {kButtonTop, kButtonBottom};
}

void DrawCaption(Canvas& c, FontSet& fonts, const theme::KeyRect& key) {
    std::string label = key.label;
    float cx = key.x + key.w / 2.0f, cy = key.y + key.h / 2.0f + 0.5f;
    if (label == "Backspace") {
        DrawTextCentred(c, fonts.Regular(18), "\xE2\x8C\xAB", cx, cy,
                        kWhite);  // U+232B ERASE TO THE LEFT
    } else if (label == "Enter") {
        DrawTextCentred(c, fonts.Bold(18), "\xE2\x86\xB5", cx, cy, kWhite);  // U+21B5 RETURN ARROW
    } else {
        DrawTextCentred(c, fonts.Bold(17), label, cx, cy, kWhite);
    }
}

Image8 NumberKeyboard(FontSet& fonts, bool pressed) {
    Canvas c(theme::kScreenWidth, kKeyboardHeight);
    for (const theme::KeyRect& key : theme::kNumberKeys) {
        KeyLook look = pressed ? KeyLook{kPressedTop, kPressedBottom} : IdleLook(key);
        DrawButtonFace(c, key.x, key.y, key.x + key.w, key.y + key.h, 5, look.top, look.bottom);
        DrawCaption(c, fonts, key);
    }
    return Keyed(c, [](int row) { return PlateColour(row + kPlateHeight - kKeyboardHeight); });
}

// The character layout has no keys: its images show only the plate.
Image8 CharacterKeyboard() {
    return Keyed(Canvas(theme::kScreenWidth, kKeyboardHeight), [](int) { return Rgba{}; });
}

// Dims the screen behind the keyboard: a fine mesh of dark pixels with one
// transparent hole in every 2x2 block, so that the screen still shows through.
Image8 Overlay() {
    Canvas c(theme::kScreenWidth, theme::kScreenHeight);
    for (int y = 0; y < theme::kScreenHeight; ++y)
        for (int x = 0; x < theme::kScreenWidth; ++x)
            if (x % 2 == 0 || y % 2 == 0) c.Set(x, y, Rgb255(4, 6, 12));
    return Keyed(c, [](int) { return Rgba{}; });
}

void Add(std::vector<ThemeFile>* files, const char* name, Image8 image) {
    AddImage(files, std::string("sk/") + name + ".png", std::move(image));
}

}  // namespace

void AddKeyboardImages(FontSet& fonts, std::vector<ThemeFile>* files) {
    Add(files, "font1",
        BuildBitmapFont(fonts.Bold(18), kFieldText, [](int) { return kFieldColour; }));
    const TrueTypeFont& titleFont = fonts.Bold(11);
    // The title is drawn on the head strip, its line box centred in the head.
    const int titleTop = (kHeadHeight - titleFont.Height()) / 2 + 1;
    Add(files, "font2", BuildBitmapFont(titleFont, kWhite, [titleTop](int row) {
            return HeadStripColour(titleTop + row - 1);
        }));
    Add(files, "bkg", Overlay());
    Add(files, "tbox", TextBox());
    Add(files, "head", Head(false));
    Add(files, "head-pressed", Head(true));
    Add(files, "keyb-char", CharacterKeyboard());
    Add(files, "keyb-char-pressed", CharacterKeyboard());
    Add(files, "keyb-num", NumberKeyboard(fonts, false));
    Add(files, "keyb-num-pressed", NumberKeyboard(fonts, true));
    Add(files, "head-bkg", Strip(kHeadHeight, HeadStripColour));
    Add(files, "keyb-bkg", Strip(kPlateHeight, PlateColour));
}
