/*
 * Reads words and whole numbers from attribute files, writes text to existing ones, and finds
 * class devices by environment variable or by name. Numbers go through the word reader and the
 * text writer, so trimming and open flags are each decided in one place. The class look-ups put
 * their paths under the system root themselves, while the readers and writers pass on the path
 * they are given.
 */
#include "sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "config_text.h"
#include "data_file.h"
#include "platform_paths.h"
#include "signal_safe.h"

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

// stat follows symbolic links, which is needed here: the entries of a sysfs class are links to the
// device directories.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// When the file cannot be read, word stays as it was; when it is blank, word becomes empty. Both
// give false. Text after the first word is dropped, so "Not charging" gives "Not".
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

int WriteFlags(bool append) {
    // Without O_CREAT a missing file is an error, and O_NONBLOCK keeps the open from waiting on a
    // FIFO that has no reader.
    return O_WRONLY | O_NONBLOCK | O_NOCTTY | (append ? O_APPEND : O_TRUNC);
}

bool WriteText(const std::string& path, const std::string& text, bool append) {
    return signal_safe::WriteFile(path.c_str(), WriteFlags(append), text.data(), text.size());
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
    // readdir promises no order; sorting keeps FindClassDevice's first match the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FromEnvironment(const char* envName) {
    const char* value = std::getenv(envName);
    return value ? value : "";
}

std::string ClassDevicePath(const char* className, const std::string& name) {
    const std::string path = ClassDirectory(className) + "/" + name;
    return (IsPlainName(name) && IsDirectory(path)) ? path : "";
}

std::string FindClassDevice(const char* className, const char* envName, NameTest matches) {
    const std::string named = FromEnvironment(envName);
    // A name that is set but has no directory gives "" without a search, and matches is not asked
    // about it.
    if (!named.empty()) return ClassDevicePath(className, named);
    for (const std::string& name : ClassDevices(className)) {
        std::string path = ClassDevicePath(className, name);
        if (matches(name) && !path.empty()) return path;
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
