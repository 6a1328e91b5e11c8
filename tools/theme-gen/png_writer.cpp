/*
 * Turns float canvases into 8-bit pixels and encodes such pixels as PNG files. Quantise and
 * WritePng meet in Image8, so the pixels can be compared or shown without going through a file.
 * WritePng feeds libpng one row at a time from a single reused buffer and reports failure through
 * its return value.
 */
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
uint8_t ToByte(float v) {
    // Clamping before the cast keeps the result within 0..255. Values are rounded to nearest, so
    // 0.5 gives 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}

// Lets unique_ptr close the file on each return path; it does not call this for a null pointer.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

Image8 Quantise(const Canvas& canvas) {
    Image8 image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    image.rgba.reserve(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& c = canvas.At(x, y);
            uint8_t a = ToByte(c.a);
            // Tests the rounded alpha, so an alpha of 0.001, which rounds to 0, also loses its
            // colour.
            bool clear = a == 0;
            image.rgba.push_back(clear ? 0 : ToByte(c.r));
            image.rgba.push_back(clear ? 0 : ToByte(c.g));
            image.rgba.push_back(clear ? 0 : ToByte(c.b));
            image.rgba.push_back(a);
        }
    }
    return image;
}

// libpng reports errors by longjmp back here; every C++ object of this
// function exists before the setjmp, so none is skipped by it.
bool WritePng(const std::string& path, const Image8& image, PngChannels channels) {
    bool alpha = channels == PngChannels::Rgba;
    // Pixels are stored with 4 bytes; copying only the first 3 leaves out alpha for Rgb files.
    int stride = alpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(image.width) * stride);
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        // Reached when info could not be created or when a later libpng call jumps back, so info
        // may be null here.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            std::copy_n(&image.rgba[(static_cast<size_t>(y) * image.width + x) * 4], stride,
                        &row[x * stride]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing brings out write errors that are still buffered, such as a full disk. The file is
    // closed after this line and the result of that close is not seen.
    return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}
