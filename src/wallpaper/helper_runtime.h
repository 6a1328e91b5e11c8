// The run of the wallpaper helper, the program that decodes the wallpaper for
// the lock screen in a process of its own. The wallpaper is outside input
// (themes and pictures that were downloaded set it); a decoder's fault on a
// hostile file ends or corrupts only this process, and its limits keep it
// from taking the phone's memory or time: the lock screen then shows no
// wallpaper.
//
// The lock screen executes the helper with the image file open on standard
// input and the result channel (a pipe) on standard output, and nothing
// else. The helper
// - closes every other descriptor and asks to be the first process the
//   kernel's out-of-memory killer takes;
// - reads the file (at most kMaxFileBytes), then limits its address space
//   (half the machine's memory, at most 128 MiB; not under the sanitizers or
//   valgrind, which reserve far more), its processor time and the
//   descriptors it may open (none);
// - where the kernel allows it, installs a system call filter that permits
//   only what decoding needs (memory, writing to the channel, ending);
// - decodes, and writes the wallpaper message of the picture's top-left
//   region to the channel.
#pragma once

#include <SDL.h>

#include <string>

namespace wallpaper_helper {

// The image file is at most this large; a larger one is not decoded.
constexpr size_t kMaxFileBytes = 16u * 1024 * 1024;

// The picture decoded from the whole file `data`, or null.
using Decoder = SDL_Surface* (*)(const std::string& data);

// The helper's whole run with `decode`; its exit status (0: the message was
// written).
int Run(Decoder decode);

}  // namespace wallpaper_helper
