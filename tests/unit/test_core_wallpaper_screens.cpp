// The screen that a wallpaper makes, decoded in the process (SDL_image's
// decoder called here, as the program once did) against decoded by the
// helper and handed back as its top-left region: pixel for pixel the same,
// per format, over a background that shows every alpha and colour key.
// Each picture is larger than the screen but for the GIF, so that the
// region's edge is drawn too.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "drawing_layer.h"
#include "dummy_screen.h"
#include "image_decoder.h"
#include "test_files.h"
#include "wallpaper_loader.h"

namespace {
using test_files::WorkPath;

constexpr int kW = 300, kH = 400;

unsigned char Level(int x, int y, int channel) {
    return static_cast<unsigned char>((x * (7 + channel) + y * (13 - channel)) & 0xff);
}

std::string WritePng(int w, int h, png_uint_32 format, const std::vector<unsigned char>& pixels,
                     const std::vector<unsigned char>& colourMap = {}) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colourMap.size() / 4);
    const void* map = colourMap.empty() ? nullptr : colourMap.data();
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, map);
    out.resize(size);
    return out;
}

std::string RgbPng() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(Level(x, y, c));
    return WritePng(kW, kH, PNG_FORMAT_RGB, pixels);
}

// Every alpha level from clear to opaque.
std::string AlphaPng() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            for (int c = 0; c < 3; ++c)
                pixels.push_back(Level(x, y, c));
            pixels.push_back(static_cast<unsigned char>(x + y));
        }
    return WritePng(kW, kH, PNG_FORMAT_RGBA, pixels);
}

// A palette of 16 colours, three clear and one half clear (a tRNS chunk).
std::string PalettePngWithTrns() {
    std::vector<unsigned char> map;
    for (int i = 0; i < 16; ++i)
        map.insert(map.end(),
                   {static_cast<unsigned char>(i * 16), static_cast<unsigned char>(255 - i * 8),
                    static_cast<unsigned char>(i * 5),
                    static_cast<unsigned char>(i < 3    ? 0
                                               : i == 3 ? 128
                                                        : 255)});
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels.push_back(static_cast<unsigned char>((x / 7 + y / 5) % 16));
    return WritePng(kW, kH, PNG_FORMAT_RGBA_COLORMAP, pixels, map);
}

struct Bytes {
    std::string s;
    Bytes& text(const std::string& t) {
        s += t;
        return *this;
    }
    Bytes& u8(unsigned v) {
        s += static_cast<char>(v & 0xff);
        return *this;
    }
    Bytes& le16(unsigned v) { return u8(v).u8(v >> 8); }
};

// A GIF of two colours whose second is its transparent colour (the graphic
// control extension's), so that SDL_image gives it a colour key. Its LZW
// codes (3 bits) are each pixel as a literal, a clear code before every
// second one, so that the code width never grows.
std::string KeyedGif(int w, int h) {
    Bytes b;
    b.text("GIF89a").le16(w).le16(h).u8(0x80).u8(0).u8(0);
    b.u8(200).u8(60).u8(30).u8(255).u8(255).u8(255);
    b.text("!").u8(0xf9).u8(4).u8(1).le16(0).u8(1).u8(0);
    b.text(",").le16(0).le16(0).le16(w).le16(h).u8(0).u8(2);
    std::string codes;
    uint32_t bits = 0;
    int count = 0;
    const auto put = [&](unsigned code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            codes += static_cast<char>(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    for (long long i = 0; i < 1LL * w * h; ++i) {
        if (i % 2 == 0) put(4);
        put(((i % w) / 9 + (i / w) / 4) % 2);
    }
    put(5);
    if (count > 0) codes += static_cast<char>(bits);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const std::string block = codes.substr(at, 255);
        b.u8(static_cast<unsigned>(block.size())).text(block);
    }
    return b.u8(0).text(";").s;
}

// A 24-bit true-colour TGA, bottom row first.
std::string Tga() {
    Bytes b;
    b.u8(0).u8(0).u8(2);
    b.s.append(9, '\0');
    b.le16(kW).le16(kH).u8(24).u8(0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            b.u8(Level(x, y, 2)).u8(Level(x, y, 1)).u8(Level(x, y, 0));
    return b.s;
}

// An 8-bit BMP of a palette, through SDL.
std::string PaletteBmp() {
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, kW, kH, 8, 0, 0, 0, 0);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 3),
                      0};
    SDL_SetColors(picture, colours, 0, 256);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            static_cast<Uint8*>(picture->pixels)[y * picture->pitch + x] = Level(x, y, 0);
    const std::string path = WorkPath("palette.bmp");
    SDL_SaveBMP(picture, path.c_str());
    SDL_FreeSurface(picture);
    std::string bytes = test_files::ReadFile(path).value_or("");
    std::remove(path.c_str());
    return bytes;
}

class WallpaperScreensTest : public test_screen::DummyScreenTest {
protected:
    // The screen's pixels with `wallpaper` drawn over a background colour.
    std::vector<Uint32> Screen(SDL_Surface* wallpaper) {
        SDL_Surface* screen = ScreenSurface.screen;
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 7, 70, 140));
        SDL_Rect whole = DrawingLayer::MakeRect(0, 0, kScreenWidth, kScreenHeight);
        EXPECT_EQ(ScreenSurface.BlitTopLeft(wallpaper, screen, &whole), 0);
        std::vector<Uint32> pixels;
        for (int y = 0; y < kScreenHeight; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const char*>(screen->pixels) + y * screen->pitch);
            pixels.insert(pixels.end(), row, row + kScreenWidth);
        }
        return pixels;
    }

    // Decoded here and converted for the display.
    SDL_Surface* InProcess(const std::string& bytes) {
        SDL_Surface* decoded = DecodeImage(bytes);
        if (!decoded) return nullptr;
        SDL_Surface* converted = ConvertForDisplay(decoded);
        SDL_FreeSurface(decoded);
        return converted;
    }
};

TEST_F(WallpaperScreensTest, TheHelpersWallpaperShowsTheSamePixelsAsOneDecodedHere) {
    const struct {
        const char* format;
        std::function<std::string()> make;
    } cases[] = {
        {"PNG, RGB", RgbPng},
        {"PNG, alpha", AlphaPng},
        {"PNG, palette with tRNS", PalettePngWithTrns},
        {"GIF, colour-keyed", [] { return KeyedGif(200, 150); }},
        {"TGA", Tga},
        {"BMP, palette", PaletteBmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string bytes = c.make();
        SDL_Surface* here = InProcess(bytes);
        ASSERT_NE(here, nullptr);
        const std::vector<Uint32> expected = Screen(here);
        SDL_FreeSurface(here);
        const std::string path = WorkPath("wallpaper.img");
        test_files::WriteFile(path, bytes);
        SDL_Surface* helped = ScreenSurface.LoadWallpaperFile(path.c_str());
        std::remove(path.c_str());
        ASSERT_NE(helped, nullptr);
        const std::vector<Uint32> shown = Screen(helped);
        SDL_FreeSurface(helped);
        const Uint32 background = SDL_MapRGB(ScreenSurface.screen->format, 7, 70, 140);
        size_t differing = 0;
        size_t covered = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            differing += shown[i] != expected[i];
            covered += shown[i] != background;
        }
        EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels";
        EXPECT_GT(covered, shown.size() / 8) << "the picture showed";
    }
}
}  // namespace
