/*
 * Has libpng's simplified API parse a PNG header held in memory; a failed parse leaves the size
 * unknown, which the bound check refuses.
 */
#include "image_size.h"

#include <png.h>

#include <cstring>

bool WithinPixelBound(const ImageSize& size) {
    // Dividing avoids an overflowing product and needs the height tested first: height 320 allows
    // width 13107.
    return size.known && size.width > 0 && size.height > 0 &&
           size.width <= kMaxImagePixels / size.height;
}

ImageSize PngSize(std::string_view data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageSize size;
    if (png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        size = {image.width, image.height, true};
    }
    png_image_free(&image);
    return size;
}
