#include "wallpaper_loader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "data_file.h"
#include "quit_signals.h"
#include "wallpaper_deadline.h"
#include "wallpaper_message.h"

namespace {
// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The helper is a process of its own and runs in real time, whatever clock
// the lock screen's own waits follow: its deadline is kept on the boot-time
// clock.
long long NowMs() {
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

int RemainingMs(long long deadline) {
    const long long left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A cross build's tests run the program under an emulator (qemu-user)
// that cannot execute another program of the build by itself: the test
// runners name its line in VORLA_EMULATOR, one part a line, and the helper
// is started through it. Empty otherwise.
std::vector<std::string> EmulatorLine() {
    std::vector<std::string> parts;
    const char* line = std::getenv("VORLA_EMULATOR");
    std::istringstream lines(line ? line : "");
    std::string part;
    while (std::getline(lines, part)) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// The helper started with the image on its standard input and the channel on
// its standard output, every signal at its default and none blocked, and no
// environment; its pid, or -1. Any other descriptor that it inherits (one a
// library opened without close-on-exec) it closes first thing, before it
// reads the image. (Closing them here, between fork and exec, would close
// valgrind's own as well when the program runs under it.)
pid_t StartHelper(const char* helper, int image, int channel) {
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&files, image, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, channel, STDOUT_FILENO);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> line = EmulatorLine();
    line.push_back(helper);
    std::vector<char*> argv;
    argv.reserve(line.size() + 1);
    for (std::string& part : line)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    char* const envp[] = {nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

enum class Reading { More, Ended, Failed };

Reading ReadSome(int channel, std::string& message) {
    char buffer[16384];
    const ssize_t got = read(channel, buffer, sizeof buffer);
    if (got == 0) return Reading::Ended;
    if (got < 0) return errno == EINTR ? Reading::More : Reading::Failed;
    if (message.size() + size_t(got) > wallpaper_message::kMaxBytes) return Reading::Failed;
    message.append(buffer, size_t(got));
    return Reading::More;
}

// The whole message, until the helper closes the channel; false when the
// deadline passes first, a quit signal arrives or the helper sends more
// than a message can hold.
bool ReadMessage(int channel, long long deadline, std::string& message) {
    for (;;) {
        pollfd waits[2] = {{channel, POLLIN, 0}, {quit_signals::WakeDescriptor(), POLLIN, 0}};
        const int ready = poll(waits, 2, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || waits[1].revents || quit_signals::Received()) return false;
        const Reading reading = ReadSome(channel, message);
        if (reading != Reading::More) return reading == Reading::Ended;
    }
}

// Whether the helper ended by itself with status 0 before the deadline; it
// is killed when it has not, and reaped either way.
bool EndedWell(pid_t helper, long long deadline, bool waitForIt) {
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(helper, &status, WNOHANG);
        if (ended == helper) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        if (!waitForIt || RemainingMs(deadline) == 0) break;
        poll(nullptr, 0, 1);
    }
    kill(helper, SIGKILL);
    while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}
}  // namespace

std::string WallpaperHelperPath() {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return {};
    const std::string path(program, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "vorla-wallpaper";
}

SDL_Surface* DecodeWallpaperWith(const char* helper, const char* path, int deadlineMs) {
    Descriptor image(data_file::Open(path));
    int ends[2];
    if (image.get() < 0 || pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    Descriptor channel(ends[0]);
    Descriptor helperEnd(ends[1]);
    const long long deadline = NowMs() + deadlineMs;
    const pid_t pid = StartHelper(helper, image.get(), helperEnd.get());
    if (pid < 0) return nullptr;
    helperEnd.reset();
    image.reset();
    std::string message;
    const bool whole = ReadMessage(channel.get(), deadline, message);
    const bool ended = EndedWell(pid, deadline, whole);
    return whole && ended ? wallpaper_message::Decode(message) : nullptr;
}

SDL_Surface* DecodeWallpaper(const char* path) {
    return DecodeWallpaperWith(WallpaperHelperPath().c_str(), path, kWallpaperDeadlineMs);
}
