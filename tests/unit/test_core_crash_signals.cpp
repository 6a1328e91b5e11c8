// The last gasp of a crash, in a forked child process: a real fault or a raised
// crash signal runs the restore (the simulated device's trace lines), and the
// child still ends by that signal. A stack overflow leaves no room on the
// thread's own stack: the handler runs on a stack of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>

#include <cstdlib>
#include <functional>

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
