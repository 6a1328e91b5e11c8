// How long start-up waits for the wallpaper helper, in milliseconds, before
// it goes on without a wallpaper. Also the helper's limit of processor time,
// rounded up to whole seconds.
//
// Measured: the helper's whole run on the theme's wallpaper (from exec, the
// dynamic linker's work included, through reading and decoding the 240x320
// PNG to writing the message) takes 21.2 million instructions (callgrind,
// amd64 build). The phones' ARMv5TE at 200 to 400 MHz, waiting on slow
// memory, may do as little as 50 million instructions a second: 425 ms.
// The deadline allows nearly five times that.
#pragma once

constexpr int kWallpaperDeadlineMs = 2000;
