/*
 * Draws the default theme into a list of in-memory images and supplies the drawing helpers that
 * the image groups share. BuildTheme passes one font set to the groups that draw text, and every
 * group appends its finished images to the same list. Fonts open on first use, and a failure is
 * only recorded while drawing goes on; BuildTheme checks for it once at the end and then empties
 * the list. A canvas becomes an 8-bit image either by quantising or through Keyed, which leaves no
 * partial alpha.
 */
#include "theme.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "theme_style.h"

namespace style {

const TrueTypeFont& FontSet::Regular(int size) {
    return Open(paths_.regular, size);
}
const TrueTypeFont& FontSet::Bold(int size) {
    return Open(paths_.bold, size);
}

// References handed out stay valid as open_ grows, because the vector moves only the owning
// pointers, not the fonts. A font that failed to open is kept as well, so asking for it again does
// not retry the file.
const TrueTypeFont& FontSet::Open(const std::string& path, int size) {
    std::string name = path + "@" + std::to_string(size);
    for (auto& entry : open_)
        if (entry.first == name) return *entry.second;
    open_.emplace_back(name, std::make_unique<TrueTypeFont>(path, size));
    if (!open_.back().second->IsOpen() && error_.empty()) error_ = "cannot open the font " + path;
    return *open_.back().second;
}

void AddImage(std::vector<ThemeFile>* files, std::string path, Image8 image, PngChannels channels) {
    files->push_back(ThemeFile{std::move(path), std::move(image), channels});
}

void AddImage(std::vector<ThemeFile>* files, std::string path, const Canvas& c,
              PngChannels channels) {
    AddImage(files, std::move(path), Quantise(c), channels);
}

void DrawButtonFace(Canvas& c, float x0, float y0, float x1, float y1, float radius,
                    const Rgba& top, const Rgba& bottom) {
    Fill(c, RoundRect(x0, y0, x1, y1, radius), VerticalGradient(y0, top, y1, bottom));
    Rgba highlight = kWhite;
    highlight.a = 0.28f;
    // Cutting away a copy shifted down one pixel leaves a thin sliver along the top edge; the rim
    // below shifts the copy up instead.
    Fill(c,
         Subtract(RoundRect(x0, y0, x1, y1, radius),
                  Offset(RoundRect(x0, y0, x1, y1, radius), 0, 1)),
         Solid(highlight));
    Rgba rim = Rgb255(0, 0, 0, 0.35f);
    Fill(c,
         Subtract(RoundRect(x0, y0, x1, y1, radius),
                  Offset(RoundRect(x0, y0, x1, y1, radius), 0, -1)),
         Solid(rim));
}

Canvas PillButton(int w, int h, bool pressed) {
    Canvas c(w, h);
    float r = h / 2.0f;
    DrawButtonFace(c, 0.5f, 0.5f, w - 0.5f, h - 0.5f, r, pressed ? kPressedTop : kButtonTop,
                   pressed ? kPressedBottom : kButtonBottom);
    Fill(c, Outline(RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, r), 1),
         Solid(Rgb255(255, 255, 255, pressed ? 0.35f : 0.16f)));
    return c;
}

void DrawFadedLine(Canvas& c, int y, int x0, int x1, int fade, const Rgba& colour) {
    for (int x = x0; x < x1; ++x) {
        // Distances run from column centres, so both ends fade alike. With a fade of 50, the
        // thirteenth column has edge 12.5, t 0.25 and weight 0.0625 * 2.5, about 0.16.
        float edge = std::min(x - x0 + 0.5f, x1 - x - 0.5f);
        float t = fade > 0 ? std::min(1.0f, edge / fade) : 1.0f;
        c.Blend(x, y, colour, t * t * (3 - 2 * t));
    }
}

Image8 Keyed(const Canvas& c, const std::function<Rgba(int row)>& underlay) {
    Image8 image;
    image.width = c.Width();
    image.height = c.Height();
    image.rgba.reserve(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        Rgba under = underlay(y);
        // The composed pixel must come out opaque whatever alpha the underlay returns.
        under.a = 1.0f;
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = c.At(x, y);
            // Nearly invisible pixels take the key colour; otherwise they would turn into opaque
            // dots of the underlay.
            if (p.a < 0.03f) {
                image.rgba.insert(image.rgba.end(), {255, 0, 255, 0});
                continue;
            }
            Rgba shown = Over(p, under);
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            image.rgba.insert(image.rgba.end(), {byte(shown.r), byte(shown.g), byte(shown.b), 255});
        }
    }
    return image;
}

}  // namespace style

ThemeFonts DefaultThemeFonts() {
    return ThemeFonts{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
}

bool BuildTheme(const ThemeFonts& fontPaths, std::vector<ThemeFile>* files, std::string* error) {
    style::FontSet fonts(fontPaths);
    files->clear();
    AddWidgetImages(fonts, files);
    AddSettingsImages(fonts, files);
    AddKeyboardImages(fonts, files);
    AddWallpaper(files);
    if (!fonts.Error().empty()) {
        *error = fonts.Error();
        files->clear();
        return false;
    }
    return true;
}
