/*
 * Fills shapes by evaluating a distance function at each pixel's centre, turning the distance into
 * coverage and composing the paint's colour over what the canvas holds. The shape functions return
 * closures that keep their arguments by value, so shapes can be nested and outlive the operands
 * they were built from. Fill and Draw both write through Blend, which clips to the canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}
}  // namespace

Rgba Rgb255(int r, int g, int b, float alpha) {
    return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    t = Clamp01(t);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

Rgba Over(const Rgba& src, const Rgba& dst) {
    float outA = src.a + dst.a * (1.0f - src.a);
    // Two fully transparent colours would otherwise divide by zero below.
    if (outA <= 0.0f) return Rgba{};
    auto channel = [&](float s, float d) {
        // Channels are weighted by alpha, then divided by the result's alpha to make them straight
        // again.
        return (s * src.a + d * dst.a * (1.0f - src.a)) / outA;
    };
    return Rgba{channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), outA};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Set(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[y * width_ + x] = c;
}

void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Rgba src = c;
    src.a *= Clamp01(coverage);
    if (src.a <= 0.0f) return;
    Rgba& dst = pixels_[y * width_ + x];
    dst = Over(src, dst);
}

void Canvas::Draw(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.Height(); ++sy)
        for (int sx = 0; sx < src.Width(); ++sx)
            Blend(x + sx, y + sy, src.At(sx, sy), 1.0f);
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // A radius above half the shorter side would turn the inner box inside out.
    radius = std::min(radius, std::min(hx, hy));
    return [=](float x, float y) {
        // Distances are taken from the box shrunk by the radius. At the centre of a 10x10 square
        // with radius 2, both are 5 - 3 - 5 = -3, and the result is -3 - 2 = -5.
        float qx = std::fabs(x - cx) - (hx - radius);
        float qy = std::fabs(y - cy) - (hy - radius);
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        float inside = std::min(std::max(qx, qy), 0.0f);
        return outside + inside - radius;
    };
}

Shape Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape Segment(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        float dx = bx - ax, dy = by - ay;
        float len2 = dx * dx + dy * dy;
        // A segment of zero length becomes a dot at a.
        float t = len2 > 0 ? Clamp01(((x - ax) * dx + (y - ay) * dy) / len2) : 0.0f;
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2;
    };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) {
        return std::min(a(x, y), b(x, y));
    };
}

Shape Subtract(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) {
        return std::max(a(x, y), -b(x, y));
    };
}

Shape Outline(Shape s, float width) {
    return [s = std::move(s), width](float x, float y) { return std::fabs(s(x, y)) - width / 2; };
}

Shape Offset(Shape s, float dx, float dy) {
    // Moving the shape right means sampling it further left.
    return [s = std::move(s), dx, dy](float x, float y) { return s(x - dx, y - dy); };
}

Paint Solid(const Rgba& c) {
    return [c](float, float) { return c; };
}

Paint VerticalGradient(float y0, const Rgba& c0, float y1, const Rgba& c1) {
    return [=](float, float y) { return Mix(c0, c1, y1 > y0 ? (y - y0) / (y1 - y0) : 0.0f); };
}

void Fill(Canvas& canvas, const Shape& shape, const Paint& paint) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // An edge through the centre gives 0.5; half a pixel inside gives 1, half a pixel
            // outside 0.
            float coverage = Clamp01(0.5f - shape(px, py));
            if (coverage > 0.0f) canvas.Blend(x, y, paint(px, py), coverage);
        }
    }
}
