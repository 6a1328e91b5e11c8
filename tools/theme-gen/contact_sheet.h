// A contact sheet of the theme for review: previews of the lock screen, the
// settings page and the keyboard put together from the theme's images, then
// every image on a checkerboard (which shows through transparent pixels).
#pragma once

#include <vector>

#include "canvas.h"
#include "theme.h"

// SDL_ttf must be initialised.
Canvas BuildContactSheet(const std::vector<ThemeFile>& files, const ThemeFonts& fonts);
