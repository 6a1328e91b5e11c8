// Reads an image the way the program does (SDL_image's IMG_Load) and gives its
// pixels as 8-bit RGBA, whatever the file's own format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

enum class LoadStatus { Ok, Missing, Unreadable };

// On Unreadable, error holds SDL_image's reason.
LoadStatus LoadPixels(const std::string& path, Pixels* pixels, std::string* error);
