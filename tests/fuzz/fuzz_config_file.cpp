// Fuzz target: the configuration file's reader and writer. Any file content
// is read; then values taken from the input are written, and the round trip
// must keep every value: each accepted write reads back, in the same object
// and in a fresh one on the same file, and every other key keeps its value.
// A refused write leaves the file byte for byte as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zconfig.h"

namespace {
constexpr const char* kFileName = "fuzz.cfg";
constexpr const char* kAbsent =
    "\x01"
    "absent";

using Name = std::pair<std::string, std::string>;  // group, key

// Names are handed over as C strings: they end at a NUL.
Name MakeName(const std::string& group, const std::string& key) {
    return {group.c_str(), key.c_str()};
}

std::string& ConfigPath() {
    static std::string path;
    return path;
}

std::string FileBytes() {
    std::ifstream in(ConfigPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Group and key names to probe: the program's own, and those the input text
// seems to hold ("[group]" lines and "key =" lines).
std::set<Name> ProbeNames(const std::string& text) {
    std::set<Name> names = {{"SCREEN", "LightUpKey"},
                            {"FPS", "LightTime"},
                            {"WDG_CLOCK", "X"},
                            {"FONT", "Path"},
                            {"WDG_INFO", "StartupVisible"}};
    std::string group;
    size_t start = 0;
    while (start <= text.size() && names.size() < 64) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t open = line.find('['), close = line.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            group = line.substr(open + 1, close - open - 1);
        } else if (line.find('=') != std::string::npos) {
            names.insert(MakeName(group, line.substr(0, line.find('='))));
        }
        start = end + 1;
    }
    return names;
}

std::map<Name, std::string> ReadAll(const ZConfig& config, const std::set<Name>& names) {
    std::map<Name, std::string> values;
    for (const Name& name : names) {
        values[name] = config.readEntry(name.first.c_str(), name.second.c_str(), kAbsent).latin1();
    }
    return values;
}

// Stops the fuzzer with the names whose values differ from what is expected.
void Expect(const std::map<Name, std::string>& actual, const std::map<Name, std::string>& expected,
            const char* where) {
    if (actual == expected) return;
    for (const auto& entry : expected) {
        auto it = actual.find(entry.first);
        const std::string got = it == actual.end() ? "(not read)" : it->second;
        if (got != entry.second) {
            std::fprintf(stderr, "%s: [%s] %s: expected '%s', read '%s'\n", where,
                         entry.first.first.c_str(), entry.first.second.c_str(),
                         entry.second.c_str(), got.c_str());
        }
    }
    std::abort();
}

struct Change {
    Name name;
    int kind;  // 0 int, 1 bool, 2 text
    int number;
    std::string text;
};

// Writes derived from the input: on probed names, on names of its own making
// (which may hold any byte) and with values of every type.
std::vector<Change> Changes(const std::string& text, const std::set<Name>& names) {
    std::vector<Change> changes;
    std::vector<Name> list(names.begin(), names.end());
    for (size_t i = 0; i + 4 <= text.size() && changes.size() < 8; i += 4) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data() + i);
        Change change;
        change.name = b[0] % 4 == 0 ? MakeName(std::string(1, char(b[1])), text.substr(i + 2, 2))
                                    : list[b[1] % list.size()];
        change.kind = b[2] % 3;
        int32_t number;  // any int, its four bytes taken from the input
        std::memcpy(&number, b, sizeof number);
        change.number = number;
        change.text = text.substr(i, b[3] % 12).c_str();
        changes.push_back(change);
    }
    return changes;
}

bool Apply(ZConfig& config, const Change& c, std::string& expected) {
    const char* group = c.name.first.c_str();
    const char* key = c.name.second.c_str();
    switch (c.kind) {
    case 0: expected = std::to_string(c.number); return config.writeEntry(group, key, c.number);
    case 1:
        expected = c.number % 2 ? "true" : "false";
        return config.writeEntry(group, key, c.number % 2 != 0);
    default: expected = c.text; return config.writeEntry(group, key, QString(c.text));
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where there is a tmpfs: every write syncs the file.
    char dir[] = "/dev/shm/vorla-fuzz-config-XXXXXX";
    char fallback[] = "/tmp/vorla-fuzz-config-XXXXXX";
    const char* made = mkdtemp(dir);
    if (!made) made = mkdtemp(fallback);
    if (!made) std::abort();
    setenv("VORLA_CONFIG_DIR", made, 1);
    ConfigPath() = std::string(made) + "/" + kFileName;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(ConfigPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    ZConfig config(kFileName, true);
    const std::set<Name> names = ProbeNames(text);
    std::map<Name, std::string> expected = ReadAll(config, names);

    for (const Change& change : Changes(text, names)) {
        const std::string before = FileBytes();
        std::string value;
        if (!Apply(config, change, value)) {
            if (FileBytes() != before) std::abort();  // a refused write changes nothing
            continue;
        }
        expected[change.name] = value;
        Expect(ReadAll(config, {change.name}), {{change.name, value}}, "written value");
    }
    std::set<Name> all = names;
    for (const auto& entry : expected)
        all.insert(entry.first);
    Expect(ReadAll(config, all), expected, "after the writes");
    ZConfig fresh(kFileName, false);
    Expect(ReadAll(fresh, all), expected, "read again from the file");
    return 0;
}
