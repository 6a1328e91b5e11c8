// Writes theme images as PNG files with libpng. The output depends only on the
// pixels (no time stamp or other varying chunk), so regenerating the theme
// gives the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

// Pixels quantised to 8 bits per channel, RGBA order.
struct Image8 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Quantises a canvas; fully transparent pixels become (0, 0, 0, 0).
Image8 Quantise(const Canvas& canvas);

enum class PngChannels { Rgb, Rgba };

// False (and nothing useful on disk) when the file cannot be written.
bool WritePng(const std::string& path, const Image8& image, PngChannels channels);
