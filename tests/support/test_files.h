// Files, directories, environment variables and standard output as the tests
// use them: a scratch directory, whole-file reads and writes, a working
// directory or an environment variable changed for one scope, and the
// standard output written while some code runs.
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_files {

// A file of this test process: in the test's work directory when the
// harness names one, else in the system's temporary directory.
inline std::string WorkPath(const char* name) {
    const char* dir = getenv("VORLA_TEST_WORKDIR");
    std::string base = (dir && *dir) ? dir : ::testing::TempDir();
    return base + "/" + std::to_string(getpid()) + "-" + name;
}

// The source tree, which the harness names; the tests run from it otherwise.
inline std::string SourceDir() {
    const char* dir = getenv("VORLA_SOURCE_DIR");
    return (dir && *dir) ? dir : ".";
}

// A fresh directory under /tmp, removed with its contents afterwards. It is
// readable by everyone so that tests may look at it as another user.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/vorla-test-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
        EXPECT_FALSE(path_.empty()) << "no scratch directory";
        chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        if (path_.empty()) return;
        nftw(
            path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The whole file, or nothing when it cannot be opened.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Works in `dir` until the end of the scope.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& dir) {
        char* old = getcwd(nullptr, 0);
        old_ = old ? old : ".";
        free(old);
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    }
    ~ScopedWorkingDirectory() { EXPECT_EQ(chdir(old_.c_str()), 0) << old_; }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string old_;
};

// Sets (or, with null, unsets) an environment variable until the end of the
// scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old;
        Set(value);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const char* value) {
        if (value) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Standard output written while `action` runs (nothing printed earlier lands
// in it).
inline std::string CapturedStdout(const std::function<void()>& action) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    action();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace test_files
