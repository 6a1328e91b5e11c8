// Checks a theme directory (the contents of data/) against what the program
// loads and the geometry it assumes, with the configuration's defaults: every
// file present and readable by SDL_image, and sizes that fit the widgets, the
// settings page and the soft keyboard's key table.
#pragma once

#include <string>
#include <vector>

// The TrueType font that the program draws its text with on the host; the
// checker measures the clock's and the status line's text with it.
std::string DefaultCheckFont();

// One line per problem, each starting with the image's path relative to dir
// (or naming the font). Empty when the theme is complete. SDL_ttf must be
// initialised.
std::vector<std::string> CheckTheme(const std::string& dir, const std::string& fontPath);
