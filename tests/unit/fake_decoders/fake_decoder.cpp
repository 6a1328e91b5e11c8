// Hostile stand-ins for the wallpaper helper's decoder, run by the real
// helper runtime with its limits and system call filter: what each does is
// what a decoder's fault on a hostile file could make it do. One program;
// the name it is started under ("fake_decoder_Crash", ...) chooses the
// decoder.
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "helper_runtime.h"

namespace {
// A picture of the screen's size, every pixel grey: the good decoder's.
SDL_Surface* Good(const std::string&) {
    SDL_Surface* image =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 320, 32, 0xff0000, 0xff00, 0xff, 0);
    if (image) SDL_FillRect(image, nullptr, 0x808080);
    return image;
}

SDL_Surface* Crash(const std::string&) {
    std::raise(SIGSEGV);
    return nullptr;
}

SDL_Surface* Loop(const std::string& data) {
    volatile size_t spin = data.size();
    for (;;)
        spin = spin * 3 + 1;
}

// Waits for good without using processor time, through a call that the
// filter allows (a futex nobody wakes).
SDL_Surface* Hang(const std::string&) {
    static int never = 0;
    for (;;)
        syscall(SYS_futex, &never, FUTEX_WAIT, 0, nullptr);
}

SDL_Surface* Allocate(const std::string&) {
    for (;;) {
        const size_t chunk = 1u << 20;
        char* memory = static_cast<char*>(std::malloc(chunk));
        if (!memory) std::abort();
        std::memset(memory, 0x5a, chunk);
    }
}

// Writes a message's worth of bytes that are no message, then ends well.
SDL_Surface* Garbage(const std::string&) {
    const std::string noise(4096, '\x7f');
    for (int i = 0; i < 16; ++i) {
        if (write(STDOUT_FILENO, noise.data(), noise.size()) < 0) break;
    }
    _exit(0);
}

// Tries to leave a file behind: the system call filter ends it first.
SDL_Surface* OpenFile(const std::string& data) {
    const int fd = open(data.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd >= 0) close(fd);
    return Good(data);
}

struct Fake {
    const char* name;
    wallpaper_helper::Decoder decode;
};

const Fake kFakes[] = {
    {"Good", Good},         {"Crash", Crash},     {"Loop", Loop},         {"Hang", Hang},
    {"Allocate", Allocate}, {"Garbage", Garbage}, {"OpenFile", OpenFile},
};
}  // namespace

int main(int, char** argv) {
    const char* name = std::strrchr(argv[0], '_');
    for (const Fake& fake : kFakes) {
        if (name && std::strcmp(name + 1, fake.name) == 0)
            _exit(wallpaper_helper::Run(fake.decode));
    }
    return 2;
}
