// How long start-up waits for the wallpaper helper, in milliseconds, before
// it goes on without a wallpaper. Also the helper's limit of processor time,
// rounded up to whole seconds.
//
// Measured: the helper's whole run on the theme's wallpaper (exec, the
// dynamic linker, reading and decoding the 240x320 PNG, the message) takes
// about 2.6 million instructions (callgrind, amd64 build). The phones'
// ARMv5TE at 200 MHz runs well under one instruction per cycle from memory:
// at a pessimistic 20 million instructions a second the run takes 130 ms.
// The deadline allows ten times that and a little more.
#pragma once

constexpr int kWallpaperDeadlineMs = 1500;
