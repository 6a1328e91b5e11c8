// The lines on standard error that tell the user a file the program needs
// is missing or unreadable, in the form of the linux layer's device lines:
//   vorla: theme image data/wdg_clock/bg.png not found
//   vorla: font /usr/share/fonts/x.ttf not found: no text
//   vorla: wallpaper /home/user/w.png cannot be loaded: black
// Each file is named at most once a run, however often it is asked for.
#pragma once

// "vorla: theme image <path> not found", or "... cannot be loaded" when the
// file is there.
void SayThemeImageMissing(const char* path);
// "vorla: font <path> not found: no text", or "... cannot be loaded: no text".
void SayFontMissing(const char* path);
// "vorla: wallpaper <path> cannot be loaded: black"; an empty path is named
// as "(none named)".
void SayWallpaperMissing(const char* path);
