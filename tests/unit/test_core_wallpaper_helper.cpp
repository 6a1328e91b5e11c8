// The wallpaper helper as the lock screen meets it: the message that carries
// the decoded region (whole, clipped to the screen, with palette, colour key
// and alpha; anything malformed refused), a table of fake decoders that do
// what a decoder's fault on a hostile file could (each costs the wallpaper
// and nothing else), and what the helper inherits from the lock screen
// (nothing: no handler, no blocked signal, no descriptor, the highest
// oom_score_adj).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "wallpaper_loader.h"
#include "wallpaper_message.h"

namespace {
using test_files::WorkPath;
using wallpaper_message::MessageHeader;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Under a cross build's emulator (qemu-user), which the helper runs under
// too: the kernel shows the emulator's process, and the emulator has no
// system call filters.
bool Emulated() {
    const char* line = std::getenv("VORLA_EMULATOR");
    return line && *line;
}

// Long enough for a fake decoder that ends by itself, short for the ones
// that never do.
constexpr int kTestDeadlineMs = 1000;

std::string FakeDecoder(const char* kind) {
    return std::string(VORLA_FAKE_DECODER_DIR "/fake_decoder_") + kind;
}

// A 32-bit picture of w x h whose pixel at (x, y) is x + 1000 * y.
SDL_Surface* Numbered(int w, int h, Uint32 amask) {
    SDL_Surface* image =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, amask);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<char*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < w; ++x)
            row[x] = Uint32(x + 1000 * y);
    }
    return image;
}

Uint32 PixelAt(SDL_Surface* image, int x, int y) {
    const char* row = static_cast<const char*>(image->pixels) + y * image->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * image->format->BytesPerPixel, image->format->BytesPerPixel);
    return value;
}

TEST(WallpaperMessage, CarriesTheTopLeftRegionWithItsFormat) {
    SDL_Surface* large = Numbered(300, 400, 0xff000000);
    SDL_SetAlpha(large, SDL_SRCALPHA, 255);
    SDL_Surface* back = wallpaper_message::Decode(wallpaper_message::Encode(large));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 240);
    EXPECT_EQ(back->h, 320);
    EXPECT_EQ(back->format->Amask, 0xff000000u);
    EXPECT_TRUE(back->flags & SDL_SRCALPHA);
    for (const auto& [x, y] : {std::pair{0, 0}, {239, 0}, {0, 319}, {239, 319}, {120, 200}})
        EXPECT_EQ(PixelAt(back, x, y), PixelAt(large, x, y)) << x << "," << y;
    SDL_FreeSurface(back);
    SDL_FreeSurface(large);
}

TEST(WallpaperMessage, CarriesPaletteAndColourKey) {
    SDL_Surface* indexed = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, 8, 0, 0, 0, 0);
    SDL_Color colours[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    SDL_SetColors(indexed, colours, 0, 3);
    indexed->format->palette->ncolors = 3;
    SDL_FillRect(indexed, nullptr, 2);
    SDL_SetColorKey(indexed, SDL_SRCCOLORKEY, 1);
    SDL_Surface* back = wallpaper_message::Decode(wallpaper_message::Encode(indexed));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format->BitsPerPixel, 8);
    EXPECT_TRUE(back->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(back->format->colorkey, 1u);
    // Every index a pixel can hold has a colour; the message's come first.
    EXPECT_EQ(back->format->palette->ncolors, 256);
    EXPECT_EQ(back->format->palette->colors[2].g, 80);
    EXPECT_EQ(PixelAt(back, 4, 2), 2u);
    SDL_FreeSurface(back);
    SDL_FreeSurface(indexed);
}

// Each message that no helper of this build writes is refused.
TEST(WallpaperMessage, RefusesEveryMalformedMessage) {
    SDL_Surface* image = Numbered(4, 2, 0);
    const std::string good = wallpaper_message::Encode(image);
    SDL_FreeSurface(image);
    auto withHeader = [&](void (*change)(MessageHeader&)) {
        std::string bytes = good;
        MessageHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        change(header);
        std::memcpy(&bytes[0], &header, sizeof header);
        return bytes;
    };
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"the header cut short", good.substr(0, sizeof(MessageHeader) - 1)},
        {"a pixel missing", good.substr(0, good.size() - 1)},
        {"a byte more", good + "x"},
        {"another magic", withHeader([](MessageHeader& h) { h.magic[3] = '2'; })},
        {"no width", withHeader([](MessageHeader& h) { h.width = 0; })},
        {"wider than the screen", withHeader([](MessageHeader& h) { h.width = 241; })},
        {"taller than the screen", withHeader([](MessageHeader& h) { h.height = 321; })},
        {"a huge height", withHeader([](MessageHeader& h) { h.height = 0x80000001u; })},
        {"7 bits a pixel", withHeader([](MessageHeader& h) { h.bitsPerPixel = 7; })},
        {"bytes that do not fit the bits",
         withHeader([](MessageHeader& h) { h.bytesPerPixel = 3; })},
        {"a palette beside masks", withHeader([](MessageHeader& h) { h.colours = 2; })},
        {"an unknown flag", withHeader([](MessageHeader& h) { h.flags |= SDL_HWSURFACE; })},
        {"an alpha above 255", withHeader([](MessageHeader& h) { h.alpha = 256; })},
        {"8 bits without a palette", withHeader([](MessageHeader& h) {
             h.bitsPerPixel = 8;
             h.bytesPerPixel = 1;
             h.masks[0] = h.masks[1] = h.masks[2] = h.masks[3] = 0;
         })},
    };
    SDL_Surface* wellFormed = wallpaper_message::Decode(good);
    ASSERT_NE(wellFormed, nullptr);
    SDL_FreeSurface(wellFormed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(wallpaper_message::Decode(c.bytes), nullptr);
    }
}

class FakeDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        imagePath = WorkPath("wallpaper.img");
        targetPath = WorkPath("left-behind");
        std::remove(targetPath.c_str());
        // The file the fake that opens files tries to make.
        test_files::WriteFile(imagePath, targetPath);
    }
    void TearDown() override {
        std::remove(imagePath.c_str());
        std::remove(targetPath.c_str());
    }
    SDL_Surface* Decode(const char* kind, int deadlineMs = kTestDeadlineMs) {
        return DecodeWallpaperWith(FakeDecoder(kind).c_str(), imagePath.c_str(), deadlineMs);
    }
    std::string imagePath;
    std::string targetPath;
};

// The one good fake hands its picture back; every other costs the wallpaper
// (and, here, the test process goes on untouched).
TEST_F(FakeDecoderTest, EveryFaultOfADecoderCostsOnlyTheWallpaper) {
    SDL_Surface* good = Decode("Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->w, 240);
    EXPECT_EQ(good->h, 320);
    EXPECT_EQ(PixelAt(good, 100, 100), 0x808080u);
    SDL_FreeSurface(good);
    const struct {
        const char* kind;
        const char* what;
    } faults[] = {
        {"Crash", "ends on a segmentation fault"},
        {"Loop", "never ends, using processor time"},
        {"Hang", "never ends, waiting"},
        {"Allocate", "allocates memory without end"},
        {"Garbage", "writes what is no message and ends well"},
        {"Missing", "is not there"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(std::string(fault.kind) + ": a decoder that " + fault.what);
        EXPECT_EQ(Decode(fault.kind), nullptr);
    }
}

TEST_F(FakeDecoderTest, AMissingOrUnusableImageStartsNoHelper) {
    EXPECT_EQ(
        DecodeWallpaperWith(FakeDecoder("Good").c_str(), WorkPath("none").c_str(), kTestDeadlineMs),
        nullptr);
    EXPECT_EQ(DecodeWallpaperWith(FakeDecoder("Good").c_str(), "/", kTestDeadlineMs), nullptr);
}

// A decoder that opens a file leaves none behind: the system call filter
// ends it (the wallpaper is lost), and where there is no filter (the
// sanitizers' builds, whose own work needs calls that decoding does not;
// emulators without filters) the limit of descriptors makes the open fail.
TEST_F(FakeDecoderTest, ADecoderOpeningAFileLeavesNone) {
    SDL_Surface* result = Decode("OpenFile");
    EXPECT_NE(access(targetPath.c_str(), F_OK), 0);
    EXPECT_EQ(result != nullptr, kSanitized || Emulated())
        << "killed by the filter where there is one";
    SDL_FreeSurface(result);
}

// The /proc entry of this process's child named `name`, or empty.
std::string ChildNamed(const std::string& name) {
    DIR* proc = opendir("/proc");
    std::string found;
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const std::string dir = std::string("/proc/") + entry->d_name;
        std::ifstream status(dir + "/status");
        std::string line;
        bool named = false;
        bool mine = false;
        while (std::getline(status, line)) {
            if (line == "Name:\t" + name.substr(0, 15)) named = true;
            if (line == "PPid:\t" + std::to_string(getpid())) mine = true;
        }
        if (named && mine) found = dir;
    }
    if (proc) closedir(proc);
    return found;
}

std::string StatusField(const std::string& dir, const std::string& field) {
    std::ifstream status(dir + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":\t", 0) == 0) return line.substr(field.size() + 2);
    }
    return "";
}

std::vector<std::string> Descriptors(const std::string& dir) {
    std::vector<std::string> fds;
    DIR* list = opendir((dir + "/fd").c_str());
    while (dirent* entry = list ? readdir(list) : nullptr) {
        if (entry->d_name[0] != '.') fds.push_back(entry->d_name);
    }
    if (list) closedir(list);
    return fds;
}

// While the hanging fake waits, its /proc entry shows what it inherited from
// a lock screen that ignores and blocks signals and holds a descriptor open
// across exec.
TEST_F(FakeDecoderTest, TheHelperInheritsNoSignalsNoDescriptorsAndNoOomProtection) {
    if (Emulated()) GTEST_SKIP() << "the kernel shows the emulator's process";
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before;
    sigaction(SIGUSR1, &ignore, &before);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    const int inherited = open("/dev/null", O_RDONLY);  // without O_CLOEXEC
    std::atomic<bool> done{false};
    std::string ignored, blocked, oomScore;
    std::vector<std::string> fds;
    std::thread watcher([&] {
        std::string dir;
        while (!done && (dir = ChildNamed("fake_decoder_Hang")).empty())
            usleep(1000);
        usleep(200000);  // past the helper's own start
        ignored = StatusField(dir, "SigIgn");
        blocked = StatusField(dir, "SigBlk");
        fds = Descriptors(dir);
        std::ifstream(dir + "/oom_score_adj") >> oomScore;
    });
    EXPECT_EQ(Decode("Hang", 800), nullptr);
    done = true;
    watcher.join();
    close(inherited);
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    sigaction(SIGUSR1, &before, nullptr);
    // None ignored but the two that the C library keeps for its threads
    // (32 and 33), which glibc's posix_spawn sets to be ignored in the child
    // and no program may send.
    const unsigned long long libraryOwn = 3ull << 31;
    EXPECT_EQ(std::stoull(ignored, nullptr, 16) & ~libraryOwn, 0u) << ignored;
    EXPECT_EQ(blocked, "0000000000000000");
    EXPECT_EQ(fds, std::vector<std::string>{"1"}) << "the channel alone";
    EXPECT_EQ(oomScore, "1000");
}
}  // namespace
