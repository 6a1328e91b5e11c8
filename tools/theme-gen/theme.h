// The default theme: every image the program loads, drawn from code and the
// DejaVu TrueType fonts.
#pragma once

#include <string>
#include <vector>

#include "png_writer.h"

struct ThemeFile {
    std::string path;  // relative to the data directory, e.g. "sk/head.png"
    Image8 image;
    PngChannels channels;
};

struct ThemeFonts {
    std::string regular;
    std::string bold;
};

ThemeFonts DefaultThemeFonts();

// Draws the whole theme. SDL_ttf must be initialised. False, with a message in
// error, when a font cannot be opened.
bool BuildTheme(const ThemeFonts& fonts, std::vector<ThemeFile>* files, std::string* error);
