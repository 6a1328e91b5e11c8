// The soft keyboard's graphic resources: the screen surface, the twelve theme
// images under data/sk/, the copy of the screen and their release.

#include <cstdio>
#include <cstring>
#include <string>

#include "data_loaders.h"
#include "drawing_layer.h"
#include "missing_files.h"
#include "sk_internal.h"
#include "theme_geometry.h"

namespace SK {
namespace {
const char* const kThemeDirectory = "data/sk/";

// Where each theme image goes, in loading order: a font or a plain surface.
struct ThemeSlot {
    const char* name;
    BitmapFont* ThemeImages::*font;
    SDL_Surface* ThemeImages::*surface;
};

const ThemeSlot kThemeSlots[] = {
    {"font1", &ThemeImages::font1, nullptr},
    {"font2", &ThemeImages::font2, nullptr},
    {"bkg", nullptr, &ThemeImages::bkg},
    {"tbox", nullptr, &ThemeImages::tbox},
    {"head", nullptr, &ThemeImages::head},
    {"head-pressed", nullptr, &ThemeImages::headPressed},
    {"keyb-char", nullptr, &ThemeImages::keybChar},
    {"keyb-char-pressed", nullptr, &ThemeImages::keybCharPressed},
    {"keyb-num", nullptr, &ThemeImages::keybNum},
    {"keyb-num-pressed", nullptr, &ThemeImages::keybNumPressed},
    {"head-bkg", nullptr, &ThemeImages::headBkg},
    {"keyb-bkg", nullptr, &ThemeImages::keybBkg},
};

// Loads one slot; true when the image is there.
bool LoadSlot(const ThemeSlot& slot, ThemeImages& images) {
    if (slot.font) {
        images.*slot.font = MakeBitmapFont(LoadImage(slot.name));
        return images.*slot.font != nullptr;
    }
    // Drawn every frame: in the cheapest form that gives the same pixels
    // (a font keeps its alpha image, as it sets a transparent colour of its
    // own afterwards).
    const ScopedSurface image(LoadImage(slot.name));
    images.*slot.surface = image ? ConvertForDisplay(image.get()) : nullptr;
    return images.*slot.surface != nullptr;
}

void ReleaseSlot(const ThemeSlot& slot, ThemeImages& images) {
    if (slot.font) {
        FreeBitmapFont(images.*slot.font);
        images.*slot.font = nullptr;
        return;
    }
    if (images.*slot.surface) SDL_FreeSurface(images.*slot.surface);
    images.*slot.surface = nullptr;
}

void CopyRows(SDL_Surface* from, SDL_Surface* to) {
    const int rowBytes = from->w * from->format->BytesPerPixel;
    for (int row = 0; row < from->h; ++row) {
        const Uint8* source = static_cast<const Uint8*>(from->pixels) + row * from->pitch;
        Uint8* target = static_cast<Uint8*>(to->pixels) + row * to->pitch;
        memcpy(target, source, rowBytes);
    }
}
}  // namespace

bool DetectScreenSurface() {
    // Without video there is no screen, whatever the library still names
    // (SDL 1.2 on SDL 2 keeps naming the surface it has freed).
    state.screen = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoSurface() : nullptr;
    if (state.screen) return true;
    printf(
        "SK::DetectScreenSurface >> ERROR: Could not detect the screen surface.\n\t\tTry setting "
        "it manually.\n");
    return false;
}

SDL_Surface* LoadImage(const char* name) {
    const std::string path = std::string(kThemeDirectory) + name + ".png";
    SDL_Surface* loaded = LoadImageData(path.c_str());
    if (!loaded) {
        printf("\n SK::LoadImage() >> WARNING: Could not load the image: %s\n", path.c_str());
        SayThemeImageMissing(path.c_str());
        return nullptr;
    }
    SDL_Surface* image = SDL_DisplayFormatAlpha(loaded);
    SDL_FreeSurface(loaded);
    if (!image) {
        printf("\n SK::LoadImage() >> WARNING: Could not optimize the image: %s\n", path.c_str());
        return nullptr;
    }
    SetTransparentColour(image,
                         SDL_MapRGB(image->format, theme::kKeyR, theme::kKeyG, theme::kKeyB));
    return image;
}

// A copy without an alpha channel is made without SDL_SRCALPHA: it draws
// with a plain copy (on sdl12-compat, SDL_SRCALPHA at full opacity blends it
// pixel by pixel in SDL 2's slowest blitter, to the same pixels).
SDL_Surface* CopySurface(SDL_Surface* src) {
    if (!src) return nullptr;
    const SDL_PixelFormat* f = src->format;
    SDL_Surface* copy =
        SDL_CreateRGBSurface(SDL_HWSURFACE | (f->Amask ? SDL_SRCALPHA : 0), src->w, src->h,
                             f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!copy) {
        printf(" SK::CopySurface() >> WARNING: Could not create new surface.\n");
        return nullptr;
    }
    SDL_LockSurface(copy);
    SDL_LockSurface(src);
    CopyRows(src, copy);
    SDL_UnlockSurface(copy);
    SDL_UnlockSurface(src);
    return copy;
}

bool InitGraphics() {
    ReleaseGraphics();  // a repeated set-up replaces what an earlier one loaded
    bool allLoaded = true;
    for (const ThemeSlot& slot : kThemeSlots) {
        if (!LoadSlot(slot, state.images)) allLoaded = false;
    }
    if (!allLoaded)
        printf("\n SK::InitGraphics() >> ERROR: Could not load all the theme images.\n");
    return allLoaded;
}

void ReleaseGraphics() {
    for (const ThemeSlot& slot : kThemeSlots)
        ReleaseSlot(slot, state.images);
    if (state.snapshot) SDL_FreeSurface(state.snapshot);
    state.snapshot = nullptr;
    ReleaseRepeatedStrips();
}
}  // namespace SK
