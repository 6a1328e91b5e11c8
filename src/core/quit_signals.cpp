#include "quit_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform.h"

namespace quit_signals {
namespace {
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGABRT, SIGFPE,    SIGILL,
                                 SIGSYS,  SIGTRAP, SIGXCPU, SIGVTALRM, SIGPROF};

// The last gasp runs here, so that a stack overflow, which leaves no room on
// the thread's own stack, is caught too.
constexpr size_t kCrashStackBytes = 64 * 1024;
alignas(16) char crashStack[kCrashStackBytes];

// Written by the handler and the watcher, read by the loops: plain loads and
// stores only, which stay async-signal-safe on every target.
std::atomic<int> received{0};
int wakePipe[2] = {-1, -1};

// Held while the watcher puts an event into SDL's queue, so that SDL_Quit
// never runs under it.
std::mutex sdlGate;
bool sdlWakeups = true;

sigset_t MakeSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kQuitSignals)
        sigaddset(&set, signal);
    return set;
}

// Async-signal-safe: a store and a write.
void Record() {
    received.store(1);
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        ssize_t wrote = write(wakePipe[1], &byte, 1);
        (void)wrote;  // a full pipe is readable already
    }
}

void OnQuitSignal(int) {
    const int savedErrno = errno;
    Record();
    errno = savedErrno;
}

void PostSdlQuit() {
    std::lock_guard<std::mutex> lock(sdlGate);
    if (!sdlWakeups || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

[[noreturn]] void Watch() {
    for (;;) {
        if (sigwaitinfo(&Set(), nullptr) < 0) continue;  // interrupted
        Record();
        PostSdlQuit();
    }
}

void SetDisposition(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// The restore that the orderly way out would make, with what was prepared at
// start; then the signal goes on with its default action (SA_RESETHAND put
// it back on entry): raised again it is pending until the handler returns,
// and a fault that returns here faults again. Either way the process ends by
// that signal.
void OnCrashSignal(int signal) {
    devices::restoreFromSignal();
    raise(signal);
}

void InstallCrashHandler() {
    stack_t stack{};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    sigfillset(&action.sa_mask);  // nothing else runs meanwhile
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
}
}  // namespace

const sigset_t& Set() {
    static const sigset_t set = MakeSet();
    return set;
}

void Install() {
    InstallCrashHandler();
    for (int signal : kIgnoredSignals)
        SetDisposition(signal, SIG_IGN);
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    for (int signal : kQuitSignals)
        SetDisposition(signal, OnQuitSignal);
    // Blocked before the watcher starts, so that it and every later thread
    // inherit the mask and only the watcher (or a wait that unblocks the
    // set) takes them.
    pthread_sigmask(SIG_BLOCK, &Set(), nullptr);
    std::thread(Watch).detach();
}

bool Received() {
    return received.load() != 0;
}

int WakeDescriptor() {
    return wakePipe[0];
}

void StopSdlWakeups() {
    std::lock_guard<std::mutex> lock(sdlGate);
    sdlWakeups = false;
}
}  // namespace quit_signals
