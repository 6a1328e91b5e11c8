#include "drawing_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data_loaders.h"
#include "error_report.h"
#include "memory_return.h"
#include "missing_files.h"
#include "monotonic_clock.h"
#include "wallpaper_loader.h"

namespace {
constexpr Uint32 kSurfaceFlags = SDL_HWSURFACE | SDL_SRCALPHA;
// A surface without an alpha channel draws with a plain copy. With
// SDL_SRCALPHA at full opacity it would draw the same pixels, but SDL 1.2 on
// SDL 2 then blends them one by one in SDL 2's slowest blitter.
constexpr Uint32 kOpaqueSurfaceFlags = SDL_HWSURFACE;
constexpr int kThemePathSize = 256;
// SDL 1.2 keeps a row's length in 16 bits: a 32-bit surface wider than this
// would get too short rows, so text that would need one is not rendered.
constexpr int kMaxSurfaceWidth = 0xFFFF / 4;
// SDL 1.2 on SDL 2 reports versions from 1.2.50 on; the classic library's
// last is 1.2.15.
constexpr int kFirstVersionOnSdl2 = SDL_VERSIONNUM(1, 2, 50);
// How an image's alpha channel covers what lies under it.
enum class Coverage {
    Opaque,   // every pixel covers
    OnOff,    // every pixel covers or is clear
    Blended,  // some pixels let part of what lies under them through
};

// The coverage of a 32-bit image with an alpha channel.
Coverage CoverageOf(SDL_Surface* image) {
    const Uint32 alpha = image->format->Amask;
    bool someClear = false;
    SDL_LockSurface(image);
    for (int row = 0; row < image->h; ++row) {
        const Uint32* pixel = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(image->pixels) + static_cast<size_t>(row) * image->pitch);
        for (int column = 0; column < image->w; ++column) {
            const Uint32 a = pixel[column] & alpha;
            if (a != 0 && a != alpha) {
                SDL_UnlockSurface(image);
                return Coverage::Blended;
            }
            someClear = someClear || a == 0;
        }
    }
    SDL_UnlockSurface(image);
    return someClear ? Coverage::OnOff : Coverage::Opaque;
}

// Calls paint(pixel) on every 32-bit pixel of image; the number of pixels
// for which it returns true.
template <class Paint>
long CountPixels(SDL_Surface* image, Paint paint) {
    long count = 0;
    SDL_LockSurface(image);
    for (int row = 0; row < image->h; ++row) {
        Uint32* pixel = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) +
                                                  static_cast<size_t>(row) * image->pitch);
        for (int column = 0; column < image->w; ++column) {
            if (paint(pixel[column])) ++count;
        }
    }
    SDL_UnlockSurface(image);
    return count;
}

// An opaque image without its alpha channel: drawn with a plain copy, which
// costs a quarter of the per-pixel blending that an alpha channel asks for.
SDL_Surface* WithoutAlpha(SDL_Surface* image) {
    SDL_Surface* converted = SDL_DisplayFormat(image);
    if (converted) SDL_SetAlpha(converted, 0, SDL_ALPHA_OPAQUE);
    return converted;
}

// An image whose pixels either cover or are clear, as an image without alpha
// whose clear pixels have the theme's key colour, run-length encoded: a blit
// skips the clear runs and copies the others. Null when the screen's format
// is not 32 bits wide or a covering pixel has the key colour there.
SDL_Surface* KeyedForClearPixels(SDL_Surface* image) {
    const Uint32 alpha = image->format->Amask;
    const Uint32 key = SDL_MapRGB(image->format, theme::kKeyR, theme::kKeyG, theme::kKeyB) & ~alpha;
    const long clear = CountPixels(image, [&](Uint32& pixel) {
        if ((pixel & alpha) != 0) return false;
        pixel = key;
        return true;
    });
    ScopedSurface keyed(WithoutAlpha(image));
    if (!keyed || keyed->format->BytesPerPixel != 4) return nullptr;
    const Uint32 screenKey = SDL_MapRGB(keyed->format, theme::kKeyR, theme::kKeyG, theme::kKeyB);
    if (CountPixels(keyed.get(), [&](Uint32& pixel) { return pixel == screenKey; }) != clear)
        return nullptr;
    SDL_SetColorKey(keyed.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, screenKey);
    return keyed.release();
}

int Right(const SDL_Rect& r) {
    return r.x + r.w;
}

int Bottom(const SDL_Rect& r) {
    return r.y + r.h;
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < Right(b) && b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

bool Covers(const SDL_Rect& outer, const SDL_Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && Right(inner) <= Right(outer) &&
           Bottom(inner) <= Bottom(outer);
}

SDL_Rect Around(const SDL_Rect& a, const SDL_Rect& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return DrawingLayer::MakeRect(left, top, std::max(Right(a), Right(b)) - left,
                                  std::max(Bottom(a), Bottom(b)) - top);
}
}  // namespace

void ScreenAreas::Add(SDL_Rect area) {
    if (area.w == 0 || area.h == 0) return;
    // A merged rectangle may reach further kept ones: the search starts over.
    for (int i = 0; i < count;) {
        if (Overlap(rects[i], area)) {
            area = Around(rects[i], area);
            rects[i] = rects[--count];
            i = 0;
        } else {
            ++i;
        }
    }
    rects[count++] = area;
    if (count <= kMax) return;
    for (int i = 1; i < count; ++i)
        rects[0] = Around(rects[0], rects[i]);
    count = 1;
}

void ScreenAreas::DropCoveredBy(const SDL_Rect& pushed) {
    for (int i = 0; i < count;) {
        if (Covers(pushed, rects[i])) {
            rects[i] = rects[--count];
        } else {
            ++i;
        }
    }
}

SDL_Surface* DrawingLayer::CreateSurface(int width, int height, int alpha) {
    if (alpha < 1) ErrorReport(1, "Surface is invisible.");
    // An opaque surface has neither an alpha channel nor SDL_SRCALPHA (which
    // SDL 1.2 sets for any alpha mask given).
    const bool opaque = alpha >= 255;
    SDL_Surface* created =
        SDL_CreateRGBSurface(opaque ? kOpaqueSurfaceFlags : kSurfaceFlags, width, height, 32, 0, 0,
                             0, opaque ? 0 : static_cast<Uint32>(alpha));
    if (!created) {
        ErrorReport(1, "Could not create new surface.");
        return nullptr;
    }
    if (opaque) return created;
    SDL_Surface* converted = SDL_DisplayFormatAlpha(created);
    SDL_FreeSurface(created);
    if (!converted) ErrorReport(1, "Could not optimize new surface.");
    return converted;
}

int DrawingLayer::ClearSurface(SDL_Surface* surface) {
    if (!surface) return -1;
    if (surface == screen) unshown.Add(MakeRect(0, 0, surface->w, surface->h));
    return SDL_FillRect(surface, nullptr, 0);
}

int DrawingLayer::Blit(int x, int y, SDL_Surface* source, SDL_Surface* destination,
                       SDL_Rect* sourceRect) {
    if (!source || !destination) return -1;
    SDL_Rect at = MakeRect(x, y, 0, 0);
    const int result = SDL_UpperBlit(source, sourceRect, destination, &at);
    // SDL leaves in `at` the part of the destination it drew, clipped.
    if (destination == screen) unshown.Add(at);
    return result;
}

// The positioned blits place the whole source against the destination's
// edges or centre; a missing surface has no size and Blit draws nothing.
int DrawingLayer::BlitCenteredX(int y, SDL_Surface* source, SDL_Surface* destination,
                                SDL_Rect* sourceRect) {
    return Blit((Width(destination) - Width(source)) / 2, y, source, destination, sourceRect);
}

int DrawingLayer::BlitTopLeft(SDL_Surface* source, SDL_Surface* destination, SDL_Rect* sourceRect) {
    return Blit(0, 0, source, destination, sourceRect);
}

SDL_Surface* DrawingLayer::DuplicateSurface(SDL_Surface* source) {
    if (!source) return nullptr;
    const SDL_PixelFormat* format = source->format;
    SDL_Surface* copy = SDL_CreateRGBSurface(
        format->Amask ? kSurfaceFlags : kOpaqueSurfaceFlags, source->w, source->h,
        format->BitsPerPixel, format->Rmask, format->Gmask, format->Bmask, format->Amask);
    if (!copy) {
        ErrorReport(1, "Could not create new surface.");
        return nullptr;
    }
    // Row by row: either surface may pad its rows beyond width x bytes.
    size_t rowBytes = static_cast<size_t>(source->w) * format->BytesPerPixel;
    SDL_LockSurface(copy);
    SDL_LockSurface(source);
    const Uint8* from = static_cast<const Uint8*>(source->pixels);
    Uint8* to = static_cast<Uint8*>(copy->pixels);
    for (int row = 0; row < source->h; ++row) {
        std::memcpy(to + static_cast<size_t>(row) * copy->pitch,
                    from + static_cast<size_t>(row) * source->pitch, rowBytes);
    }
    SDL_UnlockSurface(copy);
    SDL_UnlockSurface(source);
    return copy;
}

SDL_Rect DrawingLayer::MakeRect(int x, int y, int w, int h) {
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(w);
    rect.h = static_cast<Uint16>(h);
    return rect;
}

bool DrawingLayer::Flip(SDL_Surface* surface) {
    // A failed flip is not tried again: the next drawing brings the next one.
    if (surface && surface == screen) {
        unshown.Clear();
        pushesWaiting = false;
        // A frame of the whole screen shows at once on either library.
        mayHaveShownMs = NowMs();
    }
    if (!surface || SDL_Flip(surface) == -1) {
        ErrorReport(2, "SDL_Flip function failed.");
        return false;
    }
    return true;
}

bool DrawingLayer::UpdateRect(SDL_Surface* surface, int x, int y, int w, int h) {
    if (!surface) return true;
    if (surface == screen) {
        // SDL takes a width or height of 0 as the screen's, and pushes
        // nothing for a rectangle that reaches past its right or bottom edge.
        const Uint32 width = w == 0 ? static_cast<Uint32>(surface->w) : static_cast<Uint32>(w);
        const Uint32 height = h == 0 ? static_cast<Uint32>(surface->h) : static_cast<Uint32>(h);
        if (static_cast<int>(x + width) > surface->w || static_cast<int>(y + height) > surface->h)
            return true;
        const SDL_Rect pushed = MakeRect(x, y, static_cast<int>(width), static_cast<int>(height));
        if (holding) {
            held.Add(pushed);
            return true;
        }
        NotePushed();
        NoteShown(pushed);
    }
    SDL_UpdateRect(surface, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
    return true;
}

void DrawingLayer::NotePushed() {
    if (!pushesShowLate) return;
    // The push itself may show a frame.
    shownBeforePushMs = mayHaveShownMs;
    mayHaveShownMs = NowMs();
    pushesWaiting = true;
}

void DrawingLayer::NoteShown(const SDL_Rect& pushed) {
    // With two buffers a push reaches the one that is not on display.
    if (!(screen->flags & SDL_DOUBLEBUF)) unshown.DropCoveredBy(pushed);
}

void DrawingLayer::PumpEvents() {
    const Uint32 now = NowMs();
    SDL_PumpEvents();
    NotePumped(now);
}

// A library that shows pushes late shows them at a push or a pump of its
// queue, whichever comes first once its frame interval has passed since its
// last frame; while nothing waits it has nothing to show.
void DrawingLayer::NotePumped(Uint32 atMs) {
    if (!pushesWaiting) return;
    mayHaveShownMs = atMs;
    const auto sinceShown = static_cast<Sint32>(atMs - shownBeforePushMs);
    if (sinceShown >= kLateShowMs) pushesWaiting = false;
}

int DrawingLayer::PushesShowWithinMs() const {
    if (!pushesWaiting) return -1;
    return std::max(kLateShowMs - MsSince(shownBeforePushMs), 0);
}

void DrawingLayer::ShowScreenChanges() {
    if (screen && ScreenChanged()) Flip(screen);
}

bool LinkedLibraryIsOnSdl2() {
    const SDL_version* linked = SDL_Linked_Version();
    return SDL_VERSIONNUM(linked->major, linked->minor, linked->patch) >= kFirstVersionOnSdl2;
}

// SDL 1.2 on SDL 2 shows a push with the next frame only.
bool DrawingLayer::LibraryShowsPushesLate() {
    return LinkedLibraryIsOnSdl2();
}

void DrawingLayer::HoldPushes() {
    holding = true;
}

void DrawingLayer::PushHeld() {
    holding = false;
    if (!screen || held.Empty()) return;
    SDL_UpdateRects(screen, held.Count(), held.Rects());
    NotePushed();
    for (int i = 0; i < held.Count(); ++i)
        NoteShown(held.Rects()[i]);
    held.Clear();
}

void DrawingLayer::FreeSurface(SDL_Surface* surface) {
    if (!surface) return;
    // A surface in video memory went with SDL_Quit; releasing it afterwards
    // (the widgets do so at exit) would call into the closed video driver.
    if ((surface->flags & SDL_HWSURFACE) && !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_FreeSurface(surface);
}

namespace {
// The display's copy of a decoded picture, which goes; null for none.
SDL_Surface* ForDisplay(SDL_Surface* loaded) {
    if (!loaded) return nullptr;
    SDL_Surface* converted = ConvertForDisplay(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}
}  // namespace

SDL_Surface* DrawingLayer::LoadImageFile(const char* path) {
    ErrorReport(0, "Loading image: ", path);
    SDL_Surface* image = ForDisplay(LoadImageData(path));
    if (!image) ErrorReport(1, "Could not load image: ", path);
    return image;
}

SDL_Surface* DrawingLayer::LoadWallpaperFile(const char* path) {
    ErrorReport(0, "Loading image: ", path);
    SDL_Surface* wallpaper = ForDisplay(DecodeWallpaper(path));
    // The one place where start-up finds that the wallpaper cannot be loaded.
    if (!wallpaper) ErrorReport(1, "Could not load image: ", path);
    return wallpaper;
}

// A font already loaded in that size is shared: the clock, the info panel
// and the settings list usually ask for the same one. The face is opened
// here, so that a font file that cannot be opened is found at once.
TextFont* DrawingLayer::LoadFont(const char* path, int size) {
    ErrorReport(0, "Loading font: ", path);
    // A size below one point gives a font without height; refuse it.
    if (!path || size < 1) {
        ErrorReport(1, "Could not load font:", path);
        return nullptr;
    }
    for (const std::unique_ptr<TextFont>& loaded : fonts) {
        if (loaded->size == size && loaded->path == path) {
            ++loaded->users;
            return loaded.get();
        }
    }
    auto font = std::make_unique<TextFont>();
    font->path = path;
    font->size = size;
    font->users = 1;
    if (!FontFace(font.get())) {
        ErrorReport(1, "Could not load font:", path);
        SayFontMissing(path);
        return nullptr;
    }
    font->ascent = TTF_FontAscent(font->face);
    fonts.push_back(std::move(font));
    return fonts.back().get();
}

int DrawingLayer::FontAscent(const TextFont* font) {
    return font ? font->ascent : 0;
}

TTF_Font* DrawingLayer::FontFace(TextFont* font) {
    if (!font) return nullptr;
    if (!font->face) font->face = OpenFontData(font->path.c_str(), font->size);
    facesOpen = facesOpen || font->face;
    return font->face;
}

int DrawingLayer::TextWidth(TextFont* font, const char* text) {
    TTF_Font* face = FontFace(font);
    int width = 0;
    int height = 0;
    return face && text && TTF_SizeText(face, text, &width, &height) == 0 ? width : 0;
}

SDL_Surface* DrawingLayer::RenderText(TextFont* font, const char* text, int r, int g, int b) {
    ErrorReport(0, "Creating text surface: ", text);
    TTF_Font* face = text ? FontFace(font) : nullptr;
    int width = 0;
    int height = 0;
    SDL_Surface* rendered = nullptr;
    if (face && TTF_SizeText(face, text, &width, &height) == 0 && width <= kMaxSurfaceWidth) {
        SDL_Color color;
        color.r = static_cast<Uint8>(r);
        color.g = static_cast<Uint8>(g);
        color.b = static_cast<Uint8>(b);
        color.unused = 0;
        rendered = TTF_RenderText_Blended(face, text, color);
    }
    if (!rendered) ErrorReport(1, "Can't create text surface: ", text);
    return rendered;
}

namespace {
// Faces still open when TTF_Quit ran: the library has released their
// tables, and what it holds of them goes with the ending process.
std::vector<TTF_Font*>& FacesLeftAtExit() {
    static auto* faces = new std::vector<TTF_Font*>;
    return *faces;
}

void CloseFace(TextFont& font) {
    if (!font.face) return;
    // Once TTF_Quit has run, closing a face would touch freed memory.
    if (TTF_WasInit()) {
        TTF_CloseFont(font.face);
    } else {
        FacesLeftAtExit().push_back(font.face);
    }
    font.face = nullptr;
}
}  // namespace

// The font goes when its last user closes it.
void DrawingLayer::CloseFont(TextFont* font) {
    const auto loaded =
        std::find_if(fonts.begin(), fonts.end(),
                     [font](const std::unique_ptr<TextFont>& f) { return f.get() == font; });
    if (!font || loaded == fonts.end() || --font->users > 0) return;
    CloseFace(*font);
    fonts.erase(loaded);
}

void DrawingLayer::CloseFontFaces() {
    if (!facesOpen) return;
    facesOpen = false;
    for (const std::unique_ptr<TextFont>& font : fonts)
        CloseFace(*font);
    GiveBackFreeMemory();
}

// An image without an alpha channel, colour key or surface alpha (a photo
// wallpaper) is opaque: converted once, without a copy with alpha first.
SDL_Surface* ConvertForDisplay(SDL_Surface* image) {
    if (image && image->format->Amask == 0 && !(image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)))
        return WithoutAlpha(image);
    ScopedSurface withAlpha(SDL_DisplayFormatAlpha(image));
    if (!withAlpha) return nullptr;
    const Coverage coverage = CoverageOf(withAlpha.get());
    if (coverage == Coverage::Opaque) return WithoutAlpha(withAlpha.get());
    if (coverage == Coverage::OnOff) {
        if (SDL_Surface* keyed = KeyedForClearPixels(withAlpha.get())) return keyed;
    }
    return withAlpha.release();
}

SDL_Surface* LoadThemeImage(const char* name) {
    char path[kThemePathSize];
    int length = std::snprintf(path, sizeof path, "%s/%s", kDataDir, name ? name : "");
    if (length < 0 || length >= kThemePathSize) {
        ErrorReport(1, "Could not load image: ", name);
        return nullptr;
    }
    SDL_Surface* image = ScreenSurface.LoadImageFile(path);
    if (!image) SayThemeImageMissing(path);
    return image;
}

void UpdateScreenRect(int x, int y, int w, int h) {
    long long left = std::max(x, 0);
    long long top = std::max(y, 0);
    long long right = std::min(static_cast<long long>(x) + w, static_cast<long long>(kScreenWidth));
    long long bottom =
        std::min(static_cast<long long>(y) + h, static_cast<long long>(kScreenHeight));
    if (right <= left || bottom <= top) return;
    ScreenSurface.UpdateRect(ScreenSurface.screen, static_cast<int>(left), static_cast<int>(top),
                             static_cast<int>(right - left), static_cast<int>(bottom - top));
}
