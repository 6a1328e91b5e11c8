// Files that unit tests write and read back.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_files
