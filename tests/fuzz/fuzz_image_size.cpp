// Fuzz target: the image header readers on any bytes. Measuring reads only
// the bytes it is given (the sanitizers watch every read). With
// VORLA_FUZZ_DECODE=1 a picture measured small is decoded too, and one that
// decodes must have exactly the measured size (the decoder sizes its
// picture from the fields the reader read). SDL_image's decoders leak on
// some broken files, so that run goes with ASAN_OPTIONS=detect_leaks=0; CI
// measures only.
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "image_size.h"

namespace {
// Only small pictures are decoded, so that a run stays fast.
constexpr long long kMostDecodedPixels = 4096;

bool decodeToo = false;

void ExpectDecodedSize(const ImageFormat& format, SDL_RWops* source, std::string_view bytes,
                       const ImageSize& measured) {
    if (!WithinPixelBound(measured) || measured.width * measured.height > kMostDecodedPixels) {
        return;
    }
    SDL_Surface* image = format.decode(source, bytes);
    if (!image) return;
    if (image->w != measured.width || image->h != measured.height) std::abort();
    SDL_FreeSurface(image);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* decode = std::getenv("VORLA_FUZZ_DECODE");
    decodeToo = decode && decode[0] == '1';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!source) std::abort();
    const ImageFormat& format = DetectImageFormat(source);
    const ImageSize measured = format.measure(bytes);
    if (decodeToo) ExpectDecodedSize(format, source, bytes, measured);
    SDL_RWclose(source);
    return 0;
}
