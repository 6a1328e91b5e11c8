// vorla_bench_peak: runs a program to its end and writes its peak resident
// memory in KiB (ru_maxrss of the child, as wait4 reports it) to a file.
//
//   vorla_bench_peak OUTPUT PROGRAM [ARGUMENT...]
//
// The child is forked, not vforked, and execs at once: the kernel counts the
// forked copy's resident memory before the exec in ru_maxrss too, and this
// launcher's own is a few hundred KiB, far below any SDL program's. (A fork
// from a large process, such as a Python interpreter, would count that
// process instead.) The exit status is the program's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorla_bench_peak OUTPUT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("vorla_bench_peak: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("vorla_bench_peak: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t waited;
    do
        waited = wait4(child, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        std::perror("vorla_bench_peak: wait4");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror("vorla_bench_peak: output");
        return 2;
    }
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
