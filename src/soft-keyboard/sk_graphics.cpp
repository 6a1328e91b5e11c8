// The soft keyboard's graphic resources: the screen surface, the twelve theme
// images under data/sk/, the copy of the screen and their release.

#include <cstdio>
#include <cstring>
#include <string>

#include "data_loaders.h"
#include "drawing_layer.h"
#include "memory_return.h"
#include "missing_files.h"
#include "sk_internal.h"
#include "theme_geometry.h"

namespace SK {
namespace {
const char* const kThemeDirectory = "data/sk/";

// Where each theme image goes, in loading order: a font or a plain surface.
// An image laid only once per edit (the overlay of the snapshot) is drawn
// as it is; the others, drawn every frame, may be run-length encoded.
struct ThemeSlot {
    const char* name;
    BitmapFont* ThemeImages::*font;
    SDL_Surface* ThemeImages::*surface;
    bool drawnOnce = false;
};

constexpr int kOverlaySlot = 2;  // "bkg"
const ThemeSlot kThemeSlots[] = {
    {"font1", &ThemeImages::font1, nullptr},
    {"font2", &ThemeImages::font2, nullptr},
    {"bkg", nullptr, &ThemeImages::bkg, true},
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

// SDL run-length encodes a keyed image at its first blit, with the image and
// its encoding both held while it encodes: for the full-screen overlay a
// second full-screen buffer, and more work than the one blit it would
// speed up. Its colour key stays: the same pixels are copied.
void WithoutRunLengthEncoding(SDL_Surface* image) {
    if (image && (image->flags & SDL_SRCCOLORKEY))
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, image->format->colorkey);
}

// SDL run-length encodes a keyed image when it is first made ready for
// blits to the screen, and then frees its pixels. Made ready at once (a blit
// of no pixels, which draws nothing), an image that an edit never draws (the
// other layout's, a key never pressed) holds only its runs, not its pixels.
void EncodeNow(SDL_Surface* image) {
    if (!image || !state.screen || !(image->flags & SDL_SRCCOLORKEY)) return;
    SDL_Rect none = {0, 0, 0, 0};
    SDL_Rect at = {0, 0, 0, 0};
    SDL_LowerBlit(image, &none, state.screen, &at);
}

// Loads one slot; true when the image is there.
bool LoadSlot(const ThemeSlot& slot, ThemeImages& images) {
    if (slot.font) {
        // A font keeps its alpha image as loaded: its glyphs are small pieces
        // of one image, and SDL walks a run-length encoded image's runs from
        // its top for every piece it draws (half again a keyboard frame's
        // work).
        images.*slot.font = MakeBitmapFont(LoadImage(slot.name));
        return images.*slot.font != nullptr;
    }
    // Drawn every frame: in the cheapest form that gives the same pixels.
    const ScopedSurface image(LoadImage(slot.name));
    images.*slot.surface = image ? ConvertForDisplay(image.get()) : nullptr;
    if (slot.drawnOnce) {
        WithoutRunLengthEncoding(images.*slot.surface);
    } else {
        EncodeNow(images.*slot.surface);
    }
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

// The overlay is laid over one snapshot per edit and not drawn again: it goes
// once laid (a full-screen buffer that the edit's frames do not need, given
// back to the system), and a later edit on the same set-up loads it again.
void LayOverlay(SDL_Surface* snapshot) {
    const ThemeSlot& overlay = kThemeSlots[kOverlaySlot];
    if (!state.images.bkg) LoadSlot(overlay, state.images);
    SDL_Rect origin = {0, 0, 0, 0};
    SDL_UpperBlit(state.images.bkg, nullptr, snapshot, &origin);
    ReleaseSlot(overlay, state.images);
    GiveBackFreeMemory();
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
