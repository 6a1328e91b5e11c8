// vorla_bench_bare: a bare SDL 1.2 program linked with SDL alone, the
// reference of bench/peers' figures: its video mode set as the lock screen
// sets it and one frame shown, then asleep on the X connection (SDL_WaitEvent
// would wake it every 10 ms) until SDL_QUIT or a signal ends it.
//
//   vorla_bench_bare          the reference of the memory figures
//   vorla_bench_bare W H      the floor of a frame of W x H pixels on the
//                             library it runs on: each pointer motion fills
//                             that rectangle with another colour and pushes it
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstdlib>

namespace {

// The descriptor of SDL's connection to the X server, or -1.
int XConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace

int main(int argc, char** argv) {
    const int w = argc == 3 ? std::atoi(argv[1]) : 0;
    const int h = argc == 3 ? std::atoi(argv[2]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(240, 320, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) return 1;
    SDL_Flip(screen);
    SDL_Rect area = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    Uint32 colour = 0;
    pollfd connection = {XConnection(), POLLIN, 0};
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
            if (event.type != SDL_MOUSEMOTION || w <= 0 || h <= 0) continue;
            SDL_FillRect(screen, &area, colour += 0x010203);
            SDL_UpdateRect(screen, area.x, area.y, area.w, area.h);
        }
        poll(&connection, 1, connection.fd >= 0 ? -1 : 10);
    }
}
