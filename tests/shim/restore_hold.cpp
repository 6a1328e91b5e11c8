// The crash restore held at its first write, so that a test can send a
// second crash signal while the first one's restore is under way: with
// VORLA_SHIM_HOLD_RESTORE=DIR the first write that the program makes inside
// its crash handler creates DIR/held, then opens the FIFO DIR/go (which the
// test has made) for reading: that open returns once the test opens the FIFO
// for writing, and the write goes on. The crash handler is the one place
// where the program blocks SIGSEGV, which is how a write made there is told
// from the others. Everything here is async-signal-safe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "real_function.h"

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

constexpr size_t kPathRoom = 512;

struct HoldPaths {
    char held[kPathRoom] = "";
    char go[kPathRoom] = "";
};

HoldPaths hold;
Write realWrite = nullptr;
std::atomic_flag holdTaken = ATOMIC_FLAG_INIT;

void JoinPath(char (&out)[kPathRoom], const char* dir, const char* name) {
    const size_t dirLength = std::strlen(dir);
    const size_t nameLength = std::strlen(name);
    if (dirLength + 1 + nameLength >= kPathRoom) return;
    std::memcpy(out, dir, dirLength);
    out[dirLength] = '/';
    std::memcpy(out + dirLength + 1, name, nameLength + 1);
}

bool InCrashHandler() {
    sigset_t blocked;
    return pthread_sigmask(SIG_SETMASK, nullptr, &blocked) == 0 &&
           sigismember(&blocked, SIGSEGV) == 1;
}

void HoldUntilReleased() {
    const int held = ::open(hold.held, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (held >= 0) ::close(held);
    const int go = ::open(hold.go, O_RDONLY | O_CLOEXEC);
    if (go >= 0) ::close(go);
}

__attribute__((constructor)) void ReadHoldDirectory() {
    realWrite = RealFunction<Write>("write");
    const char* dir = std::getenv("VORLA_SHIM_HOLD_RESTORE");
    if (!dir || !*dir) return;
    JoinPath(hold.held, dir, "held");
    JoinPath(hold.go, dir, "go");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (!realWrite) realWrite = RealFunction<Write>("write");  // before the constructor
    if (hold.go[0] && InCrashHandler() && !holdTaken.test_and_set()) HoldUntilReleased();
    return realWrite(fd, data, size);
}
