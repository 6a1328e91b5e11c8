/*
 * Renders the glyphs first to learn the image's width, then collects their ink in a coverage map
 * beside a list of marker columns, and last turns both into pixels. The width sum and the placing
 * loop must advance by the same amounts, or the last run would miss its place.
 */
#include "bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "theme_geometry.h"

namespace {
// Columns left free before the first run, so that the bottom-left pixel is
// background; the marker runs' width; how far ink may reach past a glyph.
constexpr int kLeadColumns = 2;
constexpr int kRunWidth = 4;
// Half a run: neighbouring glyphs may each spill over two of the four columns between them, so
// their ink cannot meet.
constexpr int kSpill = kRunWidth / 2;

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
}  // namespace

Image8 BuildBitmapFont(const TrueTypeFont& font, const Rgba& ink,
                       const std::function<Rgba(int row)>& background) {
    std::vector<GlyphImage> glyphs;
    int width = kLeadColumns + kRunWidth + kLeadColumns;
    // Where char is signed, kLastGlyph must stay below 127, or ch could not pass it.
    for (char ch = theme::kFirstGlyph; ch <= theme::kLastGlyph; ++ch) {
        glyphs.push_back(RenderGlyph(font, ch));
        // At least one column, so that the runs on both sides do not merge.
        width += std::max(1, glyphs.back().advance) + kRunWidth;
    }
    const int height = 1 + font.Height();
    std::vector<float> coverage(static_cast<size_t>(width) * height, 0.0f);
    std::vector<bool> marker(width, false);

    int x = kLeadColumns;
    for (const GlyphImage& glyph : glyphs) {
        std::fill(marker.begin() + x, marker.begin() + x + kRunWidth, true);
        int cell = x + kRunWidth;
        int advance = std::max(1, glyph.advance);
        int left = cell - glyph.originX;
        for (int my = 0; my < glyph.mask.height && 1 + my < height; ++my) {
            for (int mx = 0; mx < glyph.mask.width; ++mx) {
                int px = left + mx;
                // The first cell starts at column 6 and its ink at column 4 or later, which keeps
                // column 0 free for the key colour.
                if (px < cell - kSpill || px >= cell + advance + kSpill) continue;
                float& c = coverage[(1 + my) * width + px];
                c = std::max(c, glyph.mask.At(mx, my));
            }
        }
        x = cell + advance;
    }
    // The closing run, which ends the last glyph.
    std::fill(marker.begin() + x, marker.begin() + x + kRunWidth, true);

    Image8 image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        Rgba under = row > 0 ? background(row) : Rgba{};
        for (int col = 0; col < width; ++col) {
            float c = coverage[row * width + col];
            if (row == 0 && marker[col]) {
                image.rgba.insert(image.rgba.end(),
                                  {theme::kMarkerR, theme::kMarkerG, theme::kMarkerB, 255});
            } else if (row > 0 && c > 0.02f) {
                Rgba shown = Mix(under, ink, c);
                image.rgba.insert(image.rgba.end(),
                                  {ToByte(shown.r), ToByte(shown.g), ToByte(shown.b), 255});
            } else {
                image.rgba.insert(image.rgba.end(), {theme::kKeyR, theme::kKeyG, theme::kKeyB, 0});
            }
        }
    }
    return image;
}
