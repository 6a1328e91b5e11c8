#include "data_loaders.h"

#include <SDL_image.h>
#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <cstring>
#include <string>

#include "data_file.h"

namespace {
struct ImageSize {
    long long width = 0;
    long long height = 0;
    bool known = false;
};

ImageSize PngSize(const std::string& data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageSize size;
    if (png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        size = {static_cast<long long>(image.width), static_cast<long long>(image.height), true};
    }
    png_image_free(&image);
    return size;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

void LeaveJpeg(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

ImageSize JpegSize(const std::string& data) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveJpeg;
    ImageSize size;
    if (setjmp(errors.escape) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<unsigned long>(data.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            size = {static_cast<long long>(info.image_width),
                    static_cast<long long>(info.image_height), true};
        }
    }
    jpeg_destroy_decompress(&info);
    return size;
}

long long LittleEndian32(const std::string& data, size_t at) {
    const auto byte = [&](size_t i) {
        return static_cast<unsigned long>(static_cast<unsigned char>(data[at + i]));
    };
    return static_cast<long long>(
        static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
}

// A BMP's info header (40 bytes or more) holds the width at byte 18 and the
// height (negative for top-down rows) at byte 22.
ImageSize BmpSize(const std::string& data) {
    constexpr size_t kInfoHeaderEnd = 26;
    if (data.size() < kInfoHeaderEnd || LittleEndian32(data, 14) < 40) return {};
    const long long height = LittleEndian32(data, 22);
    return {LittleEndian32(data, 18), height < 0 ? -height : height, true};
}

// TGA has no signature; SDL_image takes a file of no other format as TGA.
// Its 18-byte header holds the image type at byte 2 (colour-mapped, true
// colour or grey, raw or run-length coded) and the size at bytes 12 and 14.
ImageSize TgaSize(const std::string& data) {
    constexpr size_t kHeaderBytes = 18;
    if (data.size() < kHeaderBytes) return {};
    const int type = static_cast<unsigned char>(data[2]);
    if ((type & ~8) < 1 || (type & ~8) > 3) return {};
    const auto word = [&](size_t at) {
        return static_cast<long long>(static_cast<unsigned char>(data[at]) |
                                      static_cast<unsigned char>(data[at + 1]) << 8);
    };
    return {word(12), word(14), true};
}

ImageSize MeasureImage(const std::string& data, SDL_RWops* source) {
    if (IMG_isPNG(source)) return PngSize(data);
    if (IMG_isJPG(source)) return JpegSize(data);
    if (IMG_isBMP(source)) return BmpSize(data);
    return TgaSize(data);
}

bool WithinBound(const ImageSize& size) {
    return size.known && size.width > 0 && size.height > 0 &&
           size.width <= kMaxImagePixels / size.height;
}
}  // namespace

SDL_Surface* LoadImageData(const char* path) {
    std::string data;
    if (data_file::Read(path, data, kMaxImageFileBytes) != data_file::State::Loaded) {
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!source) return nullptr;
    if (!WithinBound(MeasureImage(data, source))) {
        SDL_RWclose(source);
        return nullptr;
    }
    // As IMG_Load: the name's extension is the type tried when no
    // signature matches (TGA has none).
    const char* dot = std::strrchr(path, '.');
    return IMG_LoadTyped_RW(source, 1, const_cast<char*>(dot ? dot + 1 : ""));
}

TTF_Font* OpenFontData(const char* path, int size) {
    FILE* stream = data_file::OpenStream(path);
    if (!stream) return nullptr;
    SDL_RWops* source = SDL_RWFromFP(stream, 1);
    if (!source) {
        std::fclose(stream);
        return nullptr;
    }
    // The font keeps reading from its source and closes it with itself.
    return TTF_OpenFontRW(source, 1, size);
}
