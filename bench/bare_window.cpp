// vorla_bench_bare: a bare SDL 1.2 program, the reference of the memory
// figures: its video mode set as the lock screen sets it and one frame
// shown, then asleep until SDL_QUIT (or a signal) ends it. Linked with SDL
// alone.
#include <SDL.h>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(240, 320, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) return 1;
    SDL_Flip(screen);
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    }
    SDL_Quit();
    return 0;
}
