// The last gasp of a crash, in a forked child process: a real fault or a raised
// crash signal runs the restore (the simulated device's trace lines), and the
// child still ends by that signal. A stack overflow leaves no room on the
// thread's own stack: the handler runs on a stack of its own. Every signal
// the system has, sent to the process, is a quit request, a crash or
// nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform.h"
#include "quit_signals.h"
#include "test_files.h"

namespace {

using test_files::ReadFile;
using test_files::ScopedEnv;
using test_files::TempDir;

// Read at run time, so that the compiler does not see the endless recursion.
volatile bool deeper = true;

// Each call holds a frame the compiler cannot drop, and calls itself before
// it returns, so the stack runs out.
__attribute__((noinline)) int Overflow(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return (deeper ? Overflow(depth + 1) : 0) + frame[0];
}

// The child's exit status once a quit signal was recorded, and once a signal
// changed nothing.
constexpr int kQuitRecorded = 3;
constexpr int kRanOn = 4;

// Real time (the test clock stands in for usleep).
void Pause10Ms() {
    const timespec step{0, 10 * 1000 * 1000};
    nanosleep(&step, nullptr);
}

// A signal sent to itself that this thread does not block has been handled
// when kill returns; a quit signal, blocked here, is the signal watcher's,
// which takes it a moment later.
[[noreturn]] void SendAndReport(int number) {
    kill(getpid(), number);  // to the process, as another program sends it
    if (sigismember(&quit_signals::Set(), number) == 1) {
        for (int i = 0; i < 500 && !quit_signals::Received(); ++i)
            Pause10Ms();
    }
    _exit(quit_signals::Received() ? kQuitRecorded : kRanOn);
}

std::string SignalName(int number) {
    if (number >= SIGRTMIN) return "SIGRTMIN+" + std::to_string(number - SIGRTMIN);
    return sigabbrev_np(number);
}

// A page that may not be touched.
void WriteToProtectedMemory() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    *static_cast<volatile int*>(page) = 1;
}

}  // namespace

TEST(CrashSignals, EachCrashRestoresTheDeviceAndStillEndsByItsSignal) {
    // Forked, not started again: the child writes to the parent's trace.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const struct {
        const char* name;
        std::function<void()> crash;
        int signal;
    } cases[] = {
        {"stack overflow", [] { std::exit(Overflow(0)); }, SIGSEGV},
        {"write to protected memory", WriteToProtectedMemory, SIGSEGV},
        {"abort", [] { std::abort(); }, SIGABRT},
        {"raised SIGBUS", [] { raise(SIGBUS); }, SIGBUS},
        {"raised SIGPROF", [] { raise(SIGPROF); }, SIGPROF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string trace = dir.file("trace");
        ScopedEnv traced("VORLA_DEVICE_TRACE", trace);
        EXPECT_EXIT(
            {
                devices::prepareRestore(70, 45);
                quit_signals::Install();
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "");
        EXPECT_EQ(ReadFile(trace), "screen on\nlcd-sleep 45\nbacklight 70\n");
    }
}

TEST(CrashSignals, EverySignalOfTheSystemIsAQuitRequestACrashOrNothing) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    std::vector<int> numbers;
    for (int number = 1; number <= 31; ++number)
        numbers.push_back(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        numbers.push_back(number);
    int quit = 0, crash = 0;
    for (int number : numbers) {
        if (number == SIGKILL || number == SIGSTOP) {
            EXPECT_EQ(quit_signals::Kind::Uncatchable, quit_signals::KindOf(number));
            continue;
        }
        SCOPED_TRACE(SignalName(number));
        TempDir dir;
        const std::string trace = dir.file("trace");
        ScopedEnv traced("VORLA_DEVICE_TRACE", trace);
        const auto install = [] {
            devices::prepareRestore(70, 45);
            quit_signals::Install();
        };
        switch (quit_signals::KindOf(number)) {
        case quit_signals::Kind::Quit:
            ++quit;
            EXPECT_EXIT((install(), SendAndReport(number)),
                        ::testing::ExitedWithCode(kQuitRecorded), "");
            EXPECT_FALSE(ReadFile(trace)) << "no last gasp: the orderly way out restores";
            break;
        case quit_signals::Kind::Crash:
            ++crash;
            EXPECT_EXIT((install(), SendAndReport(number)), ::testing::KilledBySignal(number), "");
            EXPECT_EQ("screen on\nlcd-sleep 45\nbacklight 70\n", ReadFile(trace));
            break;
        case quit_signals::Kind::Ignored:
            EXPECT_EXIT((install(), SendAndReport(number)), ::testing::ExitedWithCode(kRanOn), "");
            EXPECT_FALSE(ReadFile(trace)) << "nothing restored";
            break;
        case quit_signals::Kind::Uncatchable: ADD_FAILURE() << "can be caught"; break;
        }
    }
    EXPECT_EQ(4, quit);
    EXPECT_EQ(11, crash);
}
