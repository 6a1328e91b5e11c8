// The wallpaper, decoded outside the lock screen's process by the wallpaper
// helper (src/wallpaper/helper_runtime.h): a decoder's fault on a hostile
// file, a picture too large for the helper's memory or a decoder that never
// ends costs the wallpaper, never the lock screen (whose ending would unlock
// the phone).
#pragma once

#include <SDL.h>

#include <string>

// The helper beside the running program (the build tree and the installed
// libexec/vorla/ alike).
std::string WallpaperHelperPath();

// The picture that `helper`, executed with the file at `path` open on its
// standard input, hands back: the top-left region the screen shows, not yet
// converted for the display. Null when the file is missing or not a regular
// file, the helper cannot start, crashes, is killed by a limit, sends
// anything but one well-formed message or has not ended `deadlineMs`
// milliseconds after it started (it is killed then), or when a quit signal
// arrives meanwhile.
SDL_Surface* DecodeWallpaperWith(const char* helper, const char* path, int deadlineMs);

// The same through the helper beside the program and the start-up deadline.
SDL_Surface* DecodeWallpaper(const char* path);
