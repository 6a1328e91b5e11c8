// vorla_bench_floor: the reference of the start-up figure, with SDL's
// libraries alone and none of the program's code: the least the lock
// screen's first screen needs. SDL, SDL_ttf and SDL_image initialised, the
// six images shown at start loaded and converted for the display, the
// clock's two lines rendered, one frame shown.
//
// Run from the repository root (it reads data/).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace {
constexpr int kWidth = 240;
constexpr int kHeight = 320;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kImages[] = {"data/wallpaper.png",     "data/wdg_clock/bg.png",
                               "data/wdg_info/bg.png",   "data/wdg_info/but.png",
                               "data/wdg_unlock/bg.png", "data/wdg_unlock/arrow.png"};

void BlitText(TTF_Font* font, const char* text, int y, SDL_Surface* screen) {
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* line = TTF_RenderText_Blended(font, text, white);
    SDL_Rect at = {0, static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(line, nullptr, screen, &at);
    SDL_FreeSurface(line);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen || TTF_Init() != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    for (const char* path : kImages) {
        SDL_Surface* loaded = IMG_Load(path);
        SDL_Surface* converted = loaded ? SDL_DisplayFormatAlpha(loaded) : nullptr;
        SDL_BlitSurface(converted, nullptr, screen, nullptr);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(loaded);
    }
    TTF_Font* small = TTF_OpenFont(kFont, 16);
    TTF_Font* big = TTF_OpenFont(kFont, 47);
    if (!small || !big) return 1;
    BlitText(big, "09:41", 120, screen);
    BlitText(small, "17 May 2024", 180, screen);
    SDL_Flip(screen);
    TTF_CloseFont(big);
    TTF_CloseFont(small);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
