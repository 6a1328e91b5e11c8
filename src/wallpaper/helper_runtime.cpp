/*
 * Turns an image read from standard input into an encoded message on standard output, in a process
 * that gives up its rights before it decodes. Run reads the whole input into memory first, then
 * lowers the resource limits, installs a system call filter and only then calls the decoder it was
 * given. The order matters: opening, reading and closing descriptors are no longer possible once
 * the filter is in place. Limits and filter are best effort, so a refused one does not stop the
 * run, while a failed read, decode or write gives the result 1.
 */
#include "helper_runtime.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "wallpaper_deadline.h"
#include "wallpaper_message.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
// Without valgrind's header the check is constantly false, so limits and filter apply.
#define RUNNING_ON_VALGRIND 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_HELPER_SANITIZED 1
#endif
#endif

#ifdef VORLA_HELPER_SANITIZED
// The sanitizers' shadow memory rules out a limit of the address space; the
// sanitizer's own limit of resident memory stands in for it.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=128";
}
#endif

namespace wallpaper_helper {
namespace {
constexpr int kImageDescriptor = STDIN_FILENO;
constexpr int kChannelDescriptor = STDOUT_FILENO;
constexpr rlim_t kMaxAddressSpace = 128u * 1024 * 1024;

bool Sanitized() {
#ifdef VORLA_HELPER_SANITIZED
    return true;
#else
    return false;
#endif
}

bool UnderValgrind() {
    return RUNNING_ON_VALGRIND != 0;
}

void CloseOtherDescriptors() {
    // The range starts at descriptor 2, so standard error is closed as well.
    syscall(SYS_close_range, kChannelDescriptor + 1, ~0u, 0);
}

// The first process the out-of-memory killer takes.
void VolunteerForOomKiller() {
    const int fd = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const char highest[] = "1000";
    ssize_t written = write(fd, highest, sizeof highest - 1);
    (void)written;
    close(fd);
}

bool ReadImage(std::string& data) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(kImageDescriptor, buffer, sizeof buffer);
        // End of input is the only successful way out, and an empty input counts as a failure.
        if (got == 0) return !data.empty();
        if (got < 0 && errno == EINTR) continue;
        // Tested before appending, so data never grows past kMaxFileBytes; an input of exactly
        // that size still passes.
        if (got < 0 || data.size() + size_t(got) > kMaxFileBytes) return false;
        data.append(buffer, size_t(got));
    }
}

rlim_t AddressSpaceLimit() {
    struct sysinfo machine;
    if (sysinfo(&machine) != 0) return kMaxAddressSpace;
    // totalram counts units of mem_unit bytes; the leading 1ull widens the product where long has
    // 32 bits. A machine with 192 MiB gets a limit of 96 MiB, one with 256 MiB or more gets the
    // full 128 MiB.
    const unsigned long long half = 1ull * machine.totalram * machine.mem_unit / 2;
    return static_cast<rlim_t>(std::min<unsigned long long>(half, kMaxAddressSpace));
}

void Limit(int resource, rlim_t value) {
    // Soft and hard limit are equal, so an unprivileged process cannot raise it again.
    const struct rlimit limit = {value, value};
    setrlimit(resource, &limit);
}

void LimitResources() {
    if (!Sanitized() && !UnderValgrind()) Limit(RLIMIT_AS, AddressSpaceLimit());
    // Rounds up to whole seconds, the unit of this limit: 2500 ms would give 3, 2000 ms gives 2.
    // It counts processor time, not time spent waiting.
    Limit(RLIMIT_CPU, (kWallpaperDeadlineMs + 999) / 1000);
    // Stops new descriptors only; the channel, already open, can still be written.
    Limit(RLIMIT_NOFILE, 0);
    Limit(RLIMIT_CORE, 0);
}

#if defined(__x86_64__)
constexpr Uint32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr Uint32 kArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && !defined(__ARMEB__)
constexpr Uint32 kArch = AUDIT_ARCH_ARM;
#elif defined(__i386__)
constexpr Uint32 kArch = AUDIT_ARCH_I386;
#else
constexpr Uint32 kArch = 0;  // no filter on other processors
#endif

// What decoding from memory needs: memory, the time, the machine's memory
// size (libtiff asks), the signal mask, the futex of a lock, ending.
// Writing is allowed to the channel only (below).
constexpr long kAllowedCalls[] = {
    SYS_brk,
    SYS_munmap,
    SYS_mremap,
    SYS_madvise,
    SYS_mprotect,
    SYS_futex,
    SYS_exit,
    SYS_exit_group,
    SYS_rt_sigreturn,
    SYS_rt_sigprocmask,
    SYS_getrandom,
    SYS_gettimeofday,
    SYS_sysinfo,
    SYS_clock_gettime,
#ifdef SYS_mmap
    SYS_mmap,
#endif
#ifdef SYS_mmap2
    SYS_mmap2,
#endif
#ifdef SYS_sigreturn
    SYS_sigreturn,
#endif
#ifdef SYS_clock_gettime64
    SYS_clock_gettime64,
#endif
};

// Arguments are 64 bits wide but the filter loads 32 at a time; the low half comes first on
// little-endian machines and 4 bytes later on big-endian ones.
constexpr Uint32 kFirstArgumentLow = offsetof(seccomp_data, args[0])
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                                     + 4
#endif
    ;

// Call numbers differ between architectures, so the architecture is checked before any number is
// compared. Jump offsets count the instructions to skip.
std::vector<sock_filter> SyscallFilter() {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : kAllowedCalls) {
        // A match falls through to the ALLOW below; a mismatch skips it and reaches the next
        // comparison.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Uint32(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    // write(kChannelDescriptor, ...), the one write there is.
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3));
    // This load overwrites the call number, so every comparison of numbers has to come before it.
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFirstArgumentLow));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kChannelDescriptor, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    return filter;
}

// Where the kernel (or an emulator standing in for it) has no filters, the
// helper goes on under its limits alone. The sanitizers' and valgrind's own
// work needs calls that decoding does not (threads, /proc, ptrace).
void FilterSystemCalls() {
    if (kArch == 0 || Sanitized() || UnderValgrind()) return;
    std::vector<sock_filter> filter = SyscallFilter();
    // program only points into filter, which must outlive the prctl call that installs it.
    sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    // The kernel refuses a filter from an unprivileged process that has not set this first.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return;
    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

bool WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(kChannelDescriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}
}  // namespace

int Run(Decoder decode) {
    CloseOtherDescriptors();
    VolunteerForOomKiller();
    std::string data;
    if (!ReadImage(data)) return 1;
    // Has to precede the filter, which does not allow close.
    close(kImageDescriptor);
    // SDL_image may load its codecs as shared libraries, which needs files opened, so this comes
    // before the limits.
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
    LimitResources();
    FilterSystemCalls();
    SDL_Surface* image = decode(data);
    if (!image) return 1;
    const std::string message = wallpaper_message::Encode(image);
    return !message.empty() && WriteAll(message) ? 0 : 1;
}

}  // namespace wallpaper_helper
