// SDL_image 1.2's XCF decoder trusts every offset, length and run-length
// code of the file: a small file can make it allocate gigabytes, read a
// buffer past its end or write past its picture. XcfDecodesSafely walks the
// whole structure that decoder reads, in the way it reads it, and tells
// whether every allocation stays within the file and every read and write
// within its buffer.
#pragma once

#include <string_view>

// The decoder reads up to this many bytes for a layer's last tile, whether
// or not the file holds them; DecodeXcf hands it the file followed by as
// many zero bytes, which XcfDecodesSafely counts with.
constexpr unsigned kXcfTilePadding = 64 * 64 * 6;

bool XcfDecodesSafely(std::string_view data);
