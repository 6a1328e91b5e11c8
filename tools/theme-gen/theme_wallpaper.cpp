// The wallpaper that the host's phone theme names: a deep blue-violet night
// gradient with soft glows, light waves and a few stars. Opaque, 240x320.
#include <cmath>
#include <cstdint>

#include "theme_geometry.h"
#include "theme_style.h"

using namespace style;

namespace {

constexpr float kPi = 3.14159265f;

Rgba Sky(float y) {
    const float mid = theme::kScreenHeight * 0.5f;
    // Both halves reach the same violet at row 160, so no seam shows; y = 80 mixes the first two
    // colours evenly.
    if (y < mid) return Mix(Rgb255(12, 18, 48), Rgb255(46, 30, 90), y / mid);
    return Mix(Rgb255(46, 30, 90), Rgb255(8, 52, 84), (y - mid) / mid);
}

void Glow(Canvas& c, float cx, float cy, float radius, const Rgba& colour) {
    Fill(c, Circle(cx, cy, radius), [=](float x, float y) {
        float t = 1.0f - std::hypot(x - cx, y - cy) / radius;
        Rgba out = colour;
        // Alpha falls with the square of t: halfway out, 0.40 drops to 0.10. Beyond the radius t
        // is negative and its square would grow again, hence the zero.
        out.a *= t > 0 ? t * t : 0.0f;
        return out;
    });
}

void Wave(Canvas& c, float baseY, float amplitude, float wavelength, float phase,
          const Rgba& colour) {
    Shape wave = [=](float x, float y) {
        float curve = baseY + amplitude * std::sin(2 * kPi * x / wavelength + phase);
        float slope = amplitude * 2 * kPi / wavelength * std::cos(2 * kPi * x / wavelength + phase);
        // Dividing the vertical gap by the slope's length approximates the distance square to the
        // curve, so steep parts look as thick as flat ones. Subtracting 0.7 makes the line about
        // 1.4 pixels wide.
        return std::fabs(y - curve) / std::sqrt(1 + slope * slope) - 0.7f;
    };
    Fill(c, wave, Solid(colour));
}

// A fixed linear congruential sequence, so that the stars never move.
class Sequence {
public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the result can be 0 but never rounds up to 1.
        return (state_ >> 8) / float(1u << 24);
    }

private:
    uint32_t state_ = 20240611u;
};

void Stars(Canvas& c) {
    Sequence random;
    for (int i = 0; i < 46; ++i) {
        // Each star takes four numbers in this order; an added or swapped call changes the stars
        // after it too.
        float x = random.Next() * theme::kScreenWidth;
        float y = random.Next() * theme::kScreenHeight * 0.55f;
        float size = 0.45f + random.Next() * 0.6f;
        float brightness = 0.35f + random.Next() * 0.6f;
        Fill(c, Circle(x, y, size), Solid(Rgb255(230, 236, 255, brightness)));
    }
}

}  // namespace

void AddWallpaper(std::vector<ThemeFile>* files) {
    Canvas c(theme::kScreenWidth, theme::kScreenHeight);
    // The sky covers every pixel before the translucent layers blend over it, which lets the image
    // be stored without alpha.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            c.Set(x, y, Sky(y + 0.5f));
    Glow(c, 50, 100, 120, Rgb255(110, 70, 220, 0.40f));
    Glow(c, 205, 250, 140, Rgb255(20, 150, 200, 0.35f));
    Glow(c, 195, 55, 75, Rgb255(220, 90, 180, 0.20f));
    Stars(c);
    Wave(c, 212, 14, 260, 0.4f, Rgb255(140, 220, 255, 0.22f));
    Wave(c, 226, 18, 300, 1.6f, Rgb255(160, 140, 255, 0.18f));
    Wave(c, 244, 12, 220, 3.0f, Rgb255(120, 240, 230, 0.14f));
    AddImage(files, "wallpaper.png", c, PngChannels::Rgb);
}
