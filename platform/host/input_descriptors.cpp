// The host's input descriptors: the connection to the X server behind SDL's
// window. Every key, touch and focus change reaches SDL through it.
#include <SDL.h>
#include <SDL_syswm.h>

#include "input_descriptors.h"

// SDL reads every device of the host itself.
void PlatformOpenInput() {}
void PlatformPumpInput() {}

// SDL 1.2's events carry no time.
bool PlatformEventTime(const SDL_Event&, Uint32&) {
    return false;
}

// A desktop keyboard can send any key symbol SDL has.
bool PlatformKeyCanBeSent(int sym) {
    return sym >= 1 && sym < SDLK_LAST;
}

int PlatformInputDescriptors(int* fds, int capacity) {
    if (!fds || capacity < 1) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
        return 0;
    }
    fds[0] = ConnectionNumber(info.info.x11.display);
    return fds[0] >= 0 ? 1 : 0;
}
