#include "sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config_text.h"
#include "data_file.h"
#include "platform_paths.h"

namespace sysfs {
namespace {

// Attribute files are a line or two; more is not one of them.
constexpr size_t kMaxAttributeBytes = 255;

bool ReadSmallFile(const std::string& path, std::string& text) {
    return data_file::Read(path.c_str(), text, kMaxAttributeBytes) == data_file::State::Loaded;
}

std::string ClassDirectory(const char* className) {
    return platform::systemPath(std::string("/sys/class/") + className);
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool ReadWord(const std::string& path, std::string& word) {
    std::string text;
    if (!ReadSmallFile(path, text)) return false;
    size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    size_t end = begin;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    word = text.substr(begin, end - begin);
    return !word.empty();
}

bool ReadNumber(const std::string& path, int& value) {
    std::string word;
    return ReadWord(path, word) && config_text::ParseInt(word, value);
}

bool WriteText(const std::string& path, const std::string& text, bool append) {
    const int mode = append ? O_APPEND : O_TRUNC;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | mode);
    if (fd < 0) return false;
    ssize_t wrote;
    do {
        wrote = ::write(fd, text.data(), text.size());
    } while (wrote < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    return closed && wrote == static_cast<ssize_t>(text.size());
}

bool WriteNumber(const std::string& path, int value) {
    return WriteText(path, std::to_string(value) + "\n");
}

std::vector<std::string> ClassDevices(const char* className) {
    std::vector<std::string> names;
    DIR* dir = opendir(ClassDirectory(className).c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string FindClassDevice(const char* className, const char* envName, NameTest matches) {
    const std::string classDir = ClassDirectory(className);
    const char* named = std::getenv(envName);
    if (named && *named) {
        const std::string path = classDir + "/" + named;
        return (IsPlainName(named) && IsDirectory(path)) ? path : "";
    }
    for (const std::string& name : ClassDevices(className)) {
        std::string path = classDir + '/';
        path += name;
        if (matches(name) && IsDirectory(path)) return path;
    }
    return "";
}

bool NameHasAny(const std::string& name, const std::vector<const char*>& words) {
    for (const char* word : words) {
        if (strcasestr(name.c_str(), word) != nullptr) return true;
    }
    return false;
}

}  // namespace sysfs
