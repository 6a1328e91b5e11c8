// SDL_image 1.2's GIF decoder takes any code of an LZW stream: a code above
// the next free one can make its string table refer to itself, after which
// the decoder loops for ever (or writes past its stack of pixels), and a
// code size above 8 bits overruns its tables. GifLzwDecodesSafely reads the
// codes of the stream as that decoder does, up to the picture's last pixel,
// and tells whether each is one it can take without harm.
#pragma once

#include <string_view>

// `at` is the offset of the image's LZW code size byte, followed by its
// data blocks; `pixels` is the number of pixels the decoder reads.
bool GifLzwDecodesSafely(std::string_view data, unsigned long long at, long long pixels);
