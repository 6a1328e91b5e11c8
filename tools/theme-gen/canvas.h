// A small floating-point RGBA canvas with antialiased shape filling, used to
// draw the theme images. Shapes are given as signed distance functions (negative
// inside, in pixels); a pixel's coverage is taken from the distance at its
// centre, which gives one pixel of smooth edge.
#pragma once

#include <functional>
#include <vector>

// A colour with straight (not premultiplied) alpha, each component 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Rgb255(int r, int g, int b, float alpha = 1.0f);
// The colour part-way from a to b (t 0..1), alpha included.
Rgba Mix(const Rgba& a, const Rgba& b, float t);
// Source-over composition of src onto an opaque or translucent dst.
Rgba Over(const Rgba& src, const Rgba& dst);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = Rgba{});
    int Width() const { return width_; }
    int Height() const { return height_; }
    const Rgba& At(int x, int y) const { return pixels_[y * width_ + x]; }
    void Set(int x, int y, const Rgba& c);
    // Composes c over the pixel with its alpha scaled by coverage (0..1);
    // points outside the canvas are ignored.
    void Blend(int x, int y, const Rgba& c, float coverage);
    // Composes another canvas over this one with its top-left corner at (x, y).
    void Draw(const Canvas& src, int x, int y);

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Signed distance in pixels from a point to a shape's edge.
using Shape = std::function<float(float x, float y)>;
// The colour of a fill at a point.
using Paint = std::function<Rgba(float x, float y)>;

Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Circle(float cx, float cy, float radius);
// A stroke of the given width along the segment a-b, with round ends.
Shape Segment(float ax, float ay, float bx, float by, float width);
Shape Union(Shape a, Shape b);
// The part of a that is not in b.
Shape Subtract(Shape a, Shape b);
// A band of the given width along a shape's edge, centred on it.
Shape Outline(Shape s, float width);
// The shape moved by (dx, dy).
Shape Offset(Shape s, float dx, float dy);

Paint Solid(const Rgba& c);
// Vertical gradient from c0 at y0 to c1 at y1, constant beyond.
Paint VerticalGradient(float y0, const Rgba& c0, float y1, const Rgba& c1);

// Fills a shape with a paint, antialiased.
void Fill(Canvas& canvas, const Shape& shape, const Paint& paint);
