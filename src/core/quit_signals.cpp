#include "quit_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform.h"

namespace quit_signals {
namespace {
// Linux numbers its standard signals 1 to 31 on every architecture; the
// real-time ones follow from SIGRTMIN, after the C library's own.
constexpr int kLastStandardSignal = 31;

// Calls `visit` with every signal number of the system.
template <typename Visit>
void ForEachSignal(Visit visit) {
    for (int number = 1; number <= kLastStandardSignal; ++number)
        visit(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        visit(number);
}

// Ignored signals whose default action ignores them already: they keep it.
bool DefaultIgnores(int number) {
    return number == SIGCHLD || number == SIGCONT || number == SIGURG || number == SIGWINCH;
}

// The last gasp runs here, so that a stack overflow, which leaves no room on
// the thread's own stack, is caught too.
constexpr size_t kCrashStackBytes = 64 * 1024;
alignas(16) char crashStack[kCrashStackBytes];

// Written by the handler and the watcher, read by the loops: plain loads and
// stores only, which stay async-signal-safe on every target.
std::atomic<int> received{0};
int wakePipe[2] = {-1, -1};
// Set by Install, before any other thread runs.
bool watcherMissing = false;

// Taken by the first entrant of the crash handler.
std::atomic_flag crashTaken = ATOMIC_FLAG_INIT;

// Held while the watcher puts an event into SDL's queue, so that SDL_Quit
// never runs under it.
std::mutex sdlGate;
bool sdlWakeups = true;

sigset_t MakeSet() {
    sigset_t set;
    sigemptyset(&set);
    ForEachSignal([&set](int number) {
        if (KindOf(number) == Kind::Quit) sigaddset(&set, number);
    });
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

[[noreturn]] void* Watch(void*) {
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

// A later entrant of the crash handler: the first one restores and ends the
// process. Every signal is blocked here, so nothing but the end wakes it.
[[noreturn]] void WaitForTheEnd() {
    for (;;)
        pause();
}

// The first entrant makes the restore that the orderly way out would make,
// with what was prepared at start; then the signal goes on with its default
// action: raised again, it is pending, blocked, until the handler returns and
// then ends the process before the interrupted code (a fault's instruction
// included) runs again. Async-signal-safe throughout.
void OnCrashSignal(int signal) {
    if (crashTaken.test_and_set()) WaitForTheEnd();
    devices::restoreFromSignal();
    SetDisposition(signal, SIG_DFL);
    raise(signal);
}

void InstallCrashHandler() {
    stack_t stack{};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    sigfillset(&action.sa_mask);  // nothing else runs meanwhile on this thread
    action.sa_flags = SA_ONSTACK;
    ForEachSignal([&action](int number) {
        if (KindOf(number) == Kind::Crash) sigaction(number, &action, nullptr);
    });
}

void IgnoreSignals() {
    ForEachSignal([](int number) {
        if (KindOf(number) == Kind::Ignored && !DefaultIgnores(number))
            SetDisposition(number, SIG_IGN);
    });
}

// Without the watcher the quit signals are taken by their handler on
// whichever thread they interrupt.
void StartWatcher() {
    pthread_t watcher;
    watcherMissing = pthread_create(&watcher, nullptr, Watch, nullptr) != 0;
    if (watcherMissing) {
        pthread_sigmask(SIG_UNBLOCK, &Set(), nullptr);
    } else {
        pthread_detach(watcher);
    }
}
}  // namespace

Kind KindOf(int number) {
    switch (number) {
    case SIGTERM:
    case SIGINT:
    case SIGHUP:
    case SIGQUIT: return Kind::Quit;
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGFPE:
    case SIGILL:
    case SIGSYS:
    case SIGTRAP:
    case SIGSTKFLT:
    case SIGXCPU:
    case SIGVTALRM:
    case SIGPROF: return Kind::Crash;
    case SIGKILL:
    case SIGSTOP: return Kind::Uncatchable;
    default: return Kind::Ignored;
    }
}

const sigset_t& Set() {
    static const sigset_t set = MakeSet();
    return set;
}

void Install() {
    InstallCrashHandler();
    IgnoreSignals();
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    ForEachSignal([](int number) {
        if (KindOf(number) == Kind::Quit) SetDisposition(number, OnQuitSignal);
    });
    // Blocked before the watcher starts, so that it and every later thread
    // inherit the mask and only the watcher (or a wait that unblocks the
    // set) takes them.
    pthread_sigmask(SIG_BLOCK, &Set(), nullptr);
    StartWatcher();
}

bool Received() {
    return received.load() != 0;
}

bool WatcherMissing() {
    return watcherMissing;
}

int WakeDescriptor() {
    return wakePipe[0];
}

void StopSdlWakeups() {
    std::lock_guard<std::mutex> lock(sdlGate);
    sdlWakeups = false;
}
}  // namespace quit_signals
