// Theme images of data/ are decoded in the process from PNG files only,
// each measured from its header first: a small picture loads at its size,
// one above the pixel bound (whole, or a small file whose header declares a
// huge one) and a header cut short are refused before decoding, and so is
// every file of another format, whatever its name says.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data_loaders.h"
#include "drawing_layer.h"
#include "dummy_screen.h"
#include "test_files.h"

namespace {
using test_files::WorkPath;

void PutBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

uint32_t Crc32(const std::string& s, size_t at, size_t n) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = at; i < at + n; ++i) {
        crc ^= static_cast<unsigned char>(s[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A grey PNG of w x h through libpng, its IHDR then made to declare
// declaredW x declaredH (with its checksum).
std::string Png(int w, int h, int declaredW, int declaredH) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_GRAY;
    const std::vector<unsigned char> pixels(size_t(w) * h, 0x40);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    PutBe32(out, 16, declaredW);
    PutBe32(out, 20, declaredH);
    PutBe32(out, 29, Crc32(out, 12, 17));
    return out;
}

std::string Png(int w, int h) {
    return Png(w, h, w, h);
}

std::string Bmp() {
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, 24, 0xff0000, 0xff00, 0xff, 0);
    const std::string path = WorkPath("picture.bmp");
    SDL_SaveBMP(picture, path.c_str());
    SDL_FreeSurface(picture);
    std::string bytes = test_files::ReadFile(path).value_or("");
    std::remove(path.c_str());
    return bytes;
}

class ThemeImagesTest : public test_screen::DummyScreenTest {
protected:
    // `bytes` loaded as a theme image from a file named as a PNG.
    SDL_Surface* Load(const std::string& bytes) {
        const std::string path = WorkPath("picture.png");
        test_files::WriteFile(path, bytes);
        SDL_Surface* image = ScreenSurface.LoadImageFile(path.c_str());
        std::remove(path.c_str());
        return image;
    }
};

TEST_F(ThemeImagesTest, APngLoadsAtItsSize) {
    SDL_Surface* image = Load(Png(16, 3));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 16);
    EXPECT_EQ(image->h, 3);
    SDL_FreeSurface(image);
}

TEST_F(ThemeImagesTest, PicturesAboveTheBoundOrOfAnotherFormatAreRefused) {
    const std::string small = Png(16, 3);
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"just above the bound, whole", Png(2048, 2049)},
        {"a small file declaring 10000x10000", Png(1, 1, 10000, 10000)},
        {"declaring another size than it holds", Png(16, 3, 16, 4)},
        {"its header cut short", small.substr(0, 20)},
        {"a BMP", Bmp()},
        {"no picture at all", "This is not a picture.\n"},
        {"no bytes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Load(c.bytes), nullptr);
    }
}
}  // namespace
