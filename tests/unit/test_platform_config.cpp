// The configuration file: where it lives, how values parse, how writes keep
// the user's text and replace the file atomically, and that bad files and
// failed writes never lose data or crash.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <climits>
#include <csignal>
#include <functional>
#include <random>
#include <set>

#include "real_function.h"
#include "test_files.h"
#include "zconfig.h"

using test_files::ReadFile;
using test_files::ScopedEnv;
using test_files::TempDir;
using test_files::WriteFile;

namespace {

// Returns the names in a set, so that comparisons don't depend on the order readdir gives. A
// directory that cannot be opened yields the empty set, just as an empty one does, so a comparison
// with {} also holds for a directory that isn't there.
std::set<std::string> DirectoryEntries(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
    return names;
}

// N is deduced from the literal and counts its closing NUL; N - 1 drops that one and keeps those
// inside. "a\0b" has N = 4 and gives a string of 3 bytes, where building it from a plain pointer
// would stop after the "a".
template <size_t N>
std::string WithNuls(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// The starting content for many tests, and what the file must still hold after a refused or failed
// save: 13 is the old value, 27 the one the tests write.
const std::string kSimpleFile = "[SCREEN]\nLightUpKey = 13\n";

// What another program does while a save flushes a regular file to disk
// (the slow part of a save), given the file being flushed; nothing when
// empty.
std::function<void(const std::string& flushed)> whileFlushing;

// Resolves the descriptor through its link under /proc, because fsync is given no name. The result
// is empty when the link cannot be read.
std::string DescriptorPath(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Sets whileFlushing for one scope.
class ScopedFlushAction {
public:
    // Overwrites whatever action was set before. The destructor sets null and does not bring an
    // earlier action back, so two of these must not be nested.
    explicit ScopedFlushAction(std::function<void(const std::string&)> action) {
        whileFlushing = std::move(action);
    }
    // The actions capture locals of the test by reference. Declaring the guard after those locals
    // makes it go first, so no later flush can call an action whose variables are gone.
    ~ScopedFlushAction() { whileFlushing = nullptr; }
    // A copy's destructor would clear the action while the first guard is still in scope.
    ScopedFlushAction(const ScopedFlushAction&) = delete;
    ScopedFlushAction& operator=(const ScopedFlushAction&) = delete;
};

// An exclusive lock on a file or directory for one scope (or until
// release()), as another process's save holds one.
class HeldLock {
public:
    // Read-only access is enough for flock and is the mode in which a directory can be opened too.
    // LOCK_NB turns a lock held elsewhere into a test failure instead of a hang; a failed open
    // (descriptor -1) makes flock fail as well and is reported the same way.
    explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // Closing the descriptor gives up the lock. Setting fd_ to -1 makes a second call harmless,
    // which matters because the destructor calls this again after an explicit release().
    void release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Tries to take the lock itself and gives it back at once by closing. flock locks belong to the
// open file, not to the process, so a lock held by this very process through another descriptor is
// seen too.
bool IsLocked(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // EWOULDBLOCK means that someone holds the lock. A failure for another reason, such as a path
    // that could not be opened, counts as not locked.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

// Another program replacing the file with one of its own, as editors do.
void ReplaceFromOutside(const std::string& path, const std::string& text) {
    // The text is written beside the file and renamed over it, so the path changes from the old
    // content to the new in one step and gets a new inode.
    const std::string theirs = path + ".theirs";
    WriteFile(theirs, text);
    ASSERT_EQ(rename(theirs.c_str(), path.c_str()), 0);
}

}  // namespace

// In front of libc's fsync: runs whileFlushing for regular files.
extern "C" int fsync(int fd) {
    // Looked up at the first call and kept. The call below has to go through this pointer, since a
    // plain fsync(fd) would come back into this function.
    static const auto real = RealFunction<int (*)(int)>("fsync");
    struct stat info {};
    // The regular-file test keeps flushes of a directory out, so the tests that count or record
    // flushes see file copies alone. The action runs before the real flush, when the save has
    // written its copy but not finished.
    if (whileFlushing && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        whileFlushing(DescriptorPath(fd));
    }
    return real(fd);
}

// Each row fails the lookup at a different step: no file, no such group, no such key, and a group
// that differs in case alone, as "screen" does not match "SCREEN".
TEST(PlatformConfig, MissingFileGroupOrKeyGivesTheDefault) {
    TempDir dir;
    WriteFile(dir.file("present"),
              "[SCREEN]\nLightUpKey = 27\nFontPath = /x.ttf\nEnableFade = no\n");
    struct Case {
        const char* file;
        const char* group;
        const char* key;
    } cases[] = {
        {"absent", "SCREEN", "LightUpKey"},
        {"present", "FPS", "LightUpKey"},
        {"present", "SCREEN", "LightTime"},
        {"present", "screen", "LightUpKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.group + "/" + c.key);
        ZConfig config(dir.file(c.file).c_str(), true);
        // 77 differs from the 27 in the file, so a lookup that wrongly matched would show. The
        // bool is read with both defaults for the same reason: a fixed answer would fail one of
        // them.
        EXPECT_EQ(config.readNumEntry(c.group, c.key, 77), 77);
        EXPECT_TRUE(config.readBoolEntry(c.group, c.key, true));
        EXPECT_FALSE(config.readBoolEntry(c.group, c.key, false));
        EXPECT_STREQ(config.readEntry(c.group, c.key, "def").latin1(), "def");
        // A null QString as the default must come back as an empty C string.
        EXPECT_STREQ(config.readEntry(c.group, c.key, QString()).latin1(), "");
        EXPECT_FALSE(config.hasEntry(c.group, c.key));
    }
    EXPECT_FALSE(ReadFile(dir.file("absent")).has_value()) << "reading never creates the file";
}

TEST(PlatformConfig, RelativeNameLivesInTheConfigurationDirectory) {
    // Bits that are combined per row to say which variables are set, and how. The rows show the
    // order of precedence: a non-empty own directory, then an absolute XDG directory with "vorla"
    // below it, then .config/vorla in the home directory. An empty or relative setting is passed
    // over.
    enum Env { kOwn = 1, kEmptyOwn = 2, kXdg = 4, kRelativeXdg = 8 };
    const struct {
        int env;
        const char* expectedDir;  // under the scratch directory
    } cases[] = {
        {kOwn | kXdg, "own"},
        {kXdg, "xdg/vorla"},
        {kEmptyOwn | kXdg, "xdg/vorla"},
        {kRelativeXdg, "home/.config/vorla"},
        {0, "home/.config/vorla"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedDir);
        TempDir base;
        const std::string own = base.file("own"), xdg = base.file("xdg");
        // HOME points into the scratch directory in each case, so that the fallback cannot reach
        // the configuration of the user running the tests.
        ScopedEnv homeEnv("HOME", base.file("home"));
        // An empty string and null are separate outcomes here, because a variable that is set but
        // empty has to be treated like one that is not set.
        ScopedEnv ownEnv("VORLA_CONFIG_DIR", (c.env & kOwn)        ? own.c_str()
                                             : (c.env & kEmptyOwn) ? ""
                                                                   : nullptr);
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", (c.env & kXdg)           ? xdg.c_str()
                                            : (c.env & kRelativeXdg) ? "xdg"
                                                                     : nullptr);
        const std::string expectedDir = base.file(c.expectedDir);
        // Built after the three variables are in place, as the path is checked right after
        // construction.
        ZConfig config("config", true);
        EXPECT_EQ(config.filePath(), expectedDir + "/config");
        // The path is known by now, yet nothing has been made. The write that follows has to
        // create the missing levels itself, for example home, .config and vorla.
        EXPECT_EQ(DirectoryEntries(base.path()), std::set<std::string>{})
            << "no directory before a write";
        ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 5));
        EXPECT_EQ(ReadFile(expectedDir + "/config"), "[SCREEN]\nLightUpKey = 5\n");
    }
}

TEST(PlatformConfig, AbsoluteNameIsUsedAsIsAndCreateFalseCreatesNothing) {
    TempDir dir;
    const std::string path = dir.file("sub/theme.cfg");
    // With false as the second argument a write to a missing file is refused, and the missing
    // "sub" directory is not made either. The same write through a ZConfig made with true succeeds
    // below.
    ZConfig reader(path.c_str(), false);
    EXPECT_EQ(reader.filePath(), path);
    EXPECT_FALSE(reader.writeEntry("G", "K", 1));
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{});

    ZConfig creator(path.c_str(), true);
    EXPECT_TRUE(creator.writeEntry("G", "K", 1));
    EXPECT_EQ(ReadFile(path), "[G]\nK = 1\n");
}

// The default passed is -1, and no accepted row expects -1, so -1 means that the text was refused.
// A number out of range is refused, not clamped: 2147483647 reads as INT_MAX, but 2147483648 gives
// the default. Leading zeros stay decimal (007 is 7), and blanks around the value are ignored.
TEST(PlatformConfig, NumbersParseOnlyAsWholeDecimalIntegers) {
    TempDir dir;
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"+7", 7},
        {"-15", -15},
        {"0", 0},
        {"-0", 0},
        {"  8  ", 8},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", -1},
        {"-2147483649", -1},
        {"99999999999999999999", -1},
        {"0x10", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"", -1},
        {"-", -1},
        {"+", -1},
        {"1.5", -1},
        {"1e3", -1},
        {"--1", -1},
        {"true", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value '") + c.text + "'");
        WriteFile(dir.file("config"), std::string("[G]\nK = ") + c.text + "\n");
        ZConfig config(dir.file("config").c_str(), true);
        EXPECT_EQ(config.readNumEntry("G", "K", -1), c.expected);
    }
}

// Words match whole and regardless of case, and among digits just "1" and "0" count. "yess", "01"
// and "2" all fall back to the default.
TEST(PlatformConfig, BoolsParseAsTheUsualWordsInAnyCase) {
    TempDir dir;
    const struct {
        const char* text;
        int expected;  // 1 true, 0 false, -1 not a bool (the default)
    } cases[] = {
        {"true", 1}, {"TRUE", 1},       {"Yes", 1}, {"on", 1},  {"1", 1},     {"false", 0},
        {"No", 0},   {"OFF", 0},        {"0", 0},   {"2", -1},  {"yess", -1}, {"t", -1},
        {"", -1},    {"truefalse", -1}, {"-1", -1}, {"01", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value '") + c.text + "'");
        WriteFile(dir.file("config"), std::string("[G]\nK = ") + c.text + "\n");
        ZConfig config(dir.file("config").c_str(), true);
        // One default would not be enough: a "2" misread as false looks right when the default is
        // false, and is caught when it is true.
        for (bool def : {false, true}) {
            const bool expected = c.expected < 0 ? def : c.expected == 1;
            EXPECT_EQ(config.readBoolEntry("G", "K", def), expected) << "default " << def;
        }
    }
}

// The input mixes styles on purpose: an entry without blanks around its equals sign, an indented
// one, comments, one group with CRLF line ends and a last line without any line end. The expected
// text below must differ from it in nothing but the values written and the lines added.
TEST(PlatformConfig, WritesKeepEveryOtherByteOfTheFile) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path,
              "# Vorla settings\n"
              "; edited by hand\n"
              "\n"
              "[SCREEN]\n"
              "LightUpKey=13\n"
              "  EnableFade   =   yes\n"
              "# fade comment\n"
              "\n"
              "[FPS]\r\n"
              "LimitFPS = true\r\n"
              "\n"
              "[FONT]\n"
              "Path = /usr/share/fonts/x.ttf");
    ZConfig config(path.c_str(), true);
    // An existing entry has just its value replaced: "LightUpKey=13" becomes "LightUpKey=27",
    // still without blanks, and the entry in the next call keeps its indent and wide spacing.
    EXPECT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
    EXPECT_TRUE(config.writeEntry("SCREEN", "EnableFade", false));
    // A new key goes right after the last entry of its group, so it lands before the fade comment
    // and the blank line, not after them.
    EXPECT_TRUE(config.writeEntry("SCREEN", "LCDOffSeconds", 60));
    EXPECT_TRUE(config.writeEntry("FPS", "LightTime", 9));
    // The file's last line has no line end. It must be given one first, or the new entry would be
    // glued to the font path.
    EXPECT_TRUE(config.writeEntry("FONT", "Small", 18));
    // The group doesn't exist yet, so it is appended at the end behind a blank line. The next
    // write then finds it and adds to it.
    EXPECT_TRUE(config.writeEntry("WDG_CLOCK", "X", -5));
    // The value contains an equals sign. Reading splits at the first one in the line, so "Label =
    // a = b" gives back "a = b".
    EXPECT_TRUE(config.writeEntry("WDG_CLOCK", "Label", QString("a = b")));
    EXPECT_EQ(ReadFile(path),
              "# Vorla settings\n"
              "; edited by hand\n"
              "\n"
              "[SCREEN]\n"
              "LightUpKey=27\n"
              "  EnableFade   =   false\n"
              "LCDOffSeconds = 60\n"
              "# fade comment\n"
              "\n"
              "[FPS]\r\n"
              "LimitFPS = true\r\n"
              "LightTime = 9\n"
              "\n"
              "[FONT]\n"
              "Path = /usr/share/fonts/x.ttf\n"
              "Small = 18\n"
              "\n"
              "[WDG_CLOCK]\n"
              "X = -5\n"
              "Label = a = b\n");

    // What the writer holds is what a later run reads from the file.
    ZConfig later(path.c_str(), true);
    for (const ZConfig* c :
         {static_cast<const ZConfig*>(&config), static_cast<const ZConfig*>(&later)}) {
        EXPECT_EQ(c->readNumEntry("SCREEN", "LightUpKey", 0), 27);
        EXPECT_FALSE(c->readBoolEntry("SCREEN", "EnableFade", true));
        EXPECT_EQ(c->readNumEntry("SCREEN", "LCDOffSeconds", 0), 60);
        EXPECT_TRUE(c->readBoolEntry("FPS", "LimitFPS", false));
        EXPECT_EQ(c->readNumEntry("FPS", "LightTime", 0), 9);
        EXPECT_STREQ(c->readEntry("FONT", "Path", "").latin1(), "/usr/share/fonts/x.ttf");
        EXPECT_EQ(c->readNumEntry("FONT", "Small", 0), 18);
        EXPECT_EQ(c->readNumEntry("WDG_CLOCK", "X", 0), -5);
        EXPECT_STREQ(c->readEntry("WDG_CLOCK", "Label", "").latin1(), "a = b");
    }
}

// Group A appears twice and is read as one: K comes from the first entry (1, not 2 or 3) and J
// from the second part. Writing K changes that same first entry, since changing another would
// leave reads at 1. The new key L goes to the end of the last part.
TEST(PlatformConfig, RepeatedKeysAndGroupsUseTheFirstKeyAndAddToTheLastGroup) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, "[A]\nK = 1\nK = 2\n\n[B]\nK = 5\n[A]\nK = 3\nJ = 4\n");
    ZConfig config(path.c_str(), true);
    EXPECT_EQ(config.readNumEntry("A", "K", 0), 1);
    EXPECT_EQ(config.readNumEntry("A", "J", 0), 4);
    EXPECT_TRUE(config.writeEntry("A", "K", 9));
    EXPECT_TRUE(config.writeEntry("A", "L", true));
    EXPECT_EQ(config.readNumEntry("A", "K", 0), 9);
    EXPECT_EQ(ReadFile(path), "[A]\nK = 9\nK = 2\n\n[B]\nK = 5\n[A]\nK = 3\nJ = 4\nL = true\n");
}

TEST(PlatformConfig, WriteReplacesTheFileThroughATemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    // Permissions that a newly created file would not usually get, so a save that forgot to copy
    // them to its replacement would be noticed.
    chmod(path.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    ZConfig config(path.c_str(), true);
    ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));

    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The inode number tells the two ways of saving apart: writing in place would keep it, while a
    // rename brings in the new file's own.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file is renamed over the old one";
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"})
        << "no temporary file left";
    EXPECT_EQ(ReadFile(path), "[SCREEN]\nLightUpKey = 27\n");
}

TEST(PlatformConfig, ABatchReachesTheFileWholeAtItsCommit) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    ZConfig config(path.c_str(), true);

    config.beginBatch();
    ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
    // From here two batches are open, so the first commit closes the inner one. It reports success
    // although nothing has been saved yet.
    config.beginBatch();  // batches nest: the outer commit saves
    ASSERT_TRUE(config.writeEntry("FPS", "LightTime", 9));
    EXPECT_TRUE(config.commitBatch());
    EXPECT_EQ(config.readNumEntry("SCREEN", "LightUpKey", 0), 27) << "reads see a batch at once";
    EXPECT_EQ(ReadFile(path), kSimpleFile) << "nothing reaches the file before the commit";

    EXPECT_TRUE(config.commitBatch());
    // Both writes arrive together, the one made in the inner batch and the one made before it.
    EXPECT_EQ(ReadFile(path), "[SCREEN]\nLightUpKey = 27\n\n[FPS]\nLightTime = 9\n");
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
}

TEST(PlatformConfig, ABatchThatCannotBeSavedKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    // Runs in a child process, because a lowered hard limit would stay with the test program. Past
    // 8 bytes a write fails, and ignoring SIGXFSZ makes that an error return instead of the end of
    // the process. The child exits with 0 when the commit reports failure, 1 when it claims
    // success and 3 when the limit could not be set.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 8;  // a full disk
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(3);
            ZConfig config(path.c_str(), true);
            config.beginBatch();
            config.writeEntry("SCREEN", "LightUpKey", 27);
            config.writeEntry("FPS", "LightTime", 9);
            std::exit(config.commitBatch() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // Checked in the parent on what the child left on disk: the old text is whole and the
    // half-written copy is gone.
    EXPECT_EQ(ReadFile(path), kSimpleFile);
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
}

using Links = std::vector<std::pair<std::string, std::string>>;

// `count` links from "config" through chain/1, chain/2 ... (each naming the
// next relative to its own directory) to real.cfg.
Links LinkChain(int count) {
    // LinkChain(3) gives config to chain/1, chain/1 to 2 and chain/2 to ../real.cfg. With a count
    // of 1 the loop does not run and config names real.cfg directly.
    Links links;
    std::string from = "config";
    for (int i = 1; i < count; ++i) {
        // The first link lies outside chain and has to name the directory. The later ones lie
        // inside it, so the bare number is enough.
        links.emplace_back(from, i == 1 ? "chain/1" : std::to_string(i));
        from = "chain/" + std::to_string(i);
    }
    // The last link has to step out of chain again, unless it is config itself.
    links.emplace_back(from, count == 1 ? "real.cfg" : "../real.cfg");
    return links;
}

// Each case builds its links, saves through "config", then checks that the links are untouched,
// that no temporary is left, and either that the target has the new text or that nothing was
// written at all.
TEST(PlatformConfig, ALinkedFileStaysLinkedAndItsTargetGetsTheSave) {
    const struct Case {
        const char* label;
        // (link, target) pairs made in order, under the scratch directory
        // ('/' at the start: the target is absolute there).
        Links links;
        const char* target;  // the file at the end of the links; null: none
        bool targetThere;
        bool saved;
    } cases[] = {
        {"a link beside its file", {{"config", "real.cfg"}}, "real.cfg", true, true},
        {"a chain into other directories",
         {{"config", "links/second"}, {"links/second", "/files/real.cfg"}},
         "files/real.cfg",
         true,
         true},
        {"a link to a file not there yet",
         {{"config", "files/new.cfg"}},
         "files/new.cfg",
         false,
         true},
        {"a loop of links", {{"config", "loop"}, {"loop", "config"}}, nullptr, false, false},
        // As many links as the kernel follows in one path, and one more.
        {"a chain of 40 links", LinkChain(40), "real.cfg", true, true},
        {"a chain of 41 links", LinkChain(41), "real.cfg", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const char* sub : {"links", "files", "chain"})
            mkdir(dir.file(sub).c_str(), 0755);
        if (c.target && c.targetThere) WriteFile(dir.file(c.target), kSimpleFile);
        Links made;  // (link, what it names)
        for (const auto& [link, target] : c.links) {
            // A table entry cannot hold the scratch directory's path, which differs per case, so
            // an absolute target gets it put in front here. The finished text is kept, as the
            // check further down compares it with what readlink returns.
            made.emplace_back(link, target[0] == '/' ? dir.path() + target : target);
            ASSERT_EQ(symlink(made.back().second.c_str(), dir.file(link).c_str()), 0);
        }
        struct stat before {};
        if (c.target && c.targetThere) {
            ASSERT_EQ(stat(dir.file(c.target).c_str(), &before), 0);
        }
        // Collects the path of each regular file the save flushes. It shows afterwards where the
        // copy was written, or that none was.
        std::set<std::string> flushed;
        const ScopedFlushAction record([&](const std::string& file) { flushed.insert(file); });

        ZConfig config(dir.file("config").c_str(), true);
        EXPECT_EQ(config.writeEntry("SCREEN", "LightUpKey", 27), c.saved);

        for (const auto& [link, target] : made) {
            char named[PATH_MAX] = {};
            // The buffer starts zeroed and one byte is held back, so the text is terminated
            // without further work. A link that a save had replaced by a plain file makes readlink
            // fail and shows up as "(not a link)".
            const ssize_t length = readlink(dir.file(link).c_str(), named, sizeof named - 1);
            EXPECT_EQ(length > 0 ? std::string(named) : std::string("(not a link)"), target)
                << link << " is still the same link";
        }
        // The temporaries have names that begin with a dot, while the links and files made here do
        // not, so a leading dot marks a leftover.
        for (const char* sub : {"", "links", "files", "chain"}) {
            for (const std::string& name : DirectoryEntries(dir.file(sub)))
                EXPECT_NE(name[0], '.') << sub << "/" << name << " left behind";
        }
        if (!c.saved) {
            EXPECT_TRUE(flushed.empty()) << "nothing was written";
            // The loop of links leads to no file, so there is nothing more to compare. The chain
            // of 41 links does have a file at its end, which must be the same one with the old
            // text.
            if (!c.target) continue;
            struct stat after {};
            ASSERT_EQ(stat(dir.file(c.target).c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file at the end was not replaced";
            EXPECT_EQ(ReadFile(dir.file(c.target)), kSimpleFile);
            continue;
        }
        EXPECT_EQ(ReadFile(dir.file(c.target)), "[SCREEN]\nLightUpKey = 27\n");
        // The new copy was written beside the target, so that the rename
        // stays in its directory.
        ASSERT_EQ(flushed.size(), 1u);
        const std::string targetDir = dir.file(c.target).substr(0, dir.file(c.target).rfind('/'));
        // The slash is part of the comparison, so that a directory whose name merely begins like
        // the target's would not pass.
        EXPECT_EQ(flushed.begin()->substr(0, targetDir.size() + 1), targetDir + "/");
    }
}

// The other program's edit is in FPS and the save's own change is in SCREEN. Neither the edit's
// text nor the save's first copy has both, so the expected text can come about only by merging the
// two.
TEST(PlatformConfig, AnEditMadeWhileASaveIsFlushedIsMergedNotLost) {
    const std::string theirs = "[SCREEN]\nLightUpKey = 13\n\n[FPS]\nLightTime = 9\n";
    const std::string both = "[SCREEN]\nLightUpKey = 27\n\n[FPS]\nLightTime = 9\n";
    const struct Case {
        const char* label;
        const char* before;  // null: no file before the save
        std::function<void(const std::string& path)> edit;
        const std::string expected;
    } cases[] = {
        {"replaced by another program's file", "[SCREEN]\nLightUpKey = 13\n",
         [&](const std::string& path) { ReplaceFromOutside(path, theirs); }, both},
        {"written in place", "[SCREEN]\nLightUpKey = 13\n",
         [&](const std::string& path) { WriteFile(path, theirs); }, both},
        {"written in place to the same size within the same clock tick",
         "[SCREEN]\nLightUpKey = 13\n\n[FPS]\nLightTime = 5\n",
         [&](const std::string& path) {
             // The times must be read before the file is written, because the write changes them.
             struct stat before {};
             ASSERT_EQ(stat(path.c_str(), &before), 0);
             WriteFile(path, theirs);
             // The file system's clock may not have moved: a time that
             // differs from the one read in its nanoseconds alone.
             timespec times[2] = {before.st_atim, before.st_mtim};
             // Adding one moves the time by a single nanosecond, and the remainder keeps the field
             // in its legal range: 999999999 becomes 0, not 1000000000. With the text also the
             // same length as before, neither the size nor the whole seconds give the edit away.
             times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         both},
        {"made by another program where there was none", nullptr,
         [&](const std::string& path) { ReplaceFromOutside(path, theirs); }, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.file("config");
        if (c.before) WriteFile(path, c.before);
        ZConfig config(path.c_str(), true);
        int edits = 0;
        // The edit is made at the first flush alone. The save then finds the file changed, merges
        // and flushes a second copy, during which the file stays still, so the save can finish
        // with edits at 2.
        const ScopedFlushAction editOnce([&](const std::string&) {
            if (edits++ == 0) c.edit(path);
        });
        EXPECT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
        EXPECT_GT(edits, 1) << "the save wrote its copy again";
        EXPECT_EQ(ReadFile(path), c.expected);
        EXPECT_EQ(config.readNumEntry("FPS", "LightTime", 0), 9) << "reads see their edit";
        EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
    }
}

// As the file changes during each flush, no attempt can succeed, and the save has to stop after a
// limited number of them. Retrying without end would hang this test.
TEST(PlatformConfig, ASaveThatKeepsFindingTheFileChangedGivesUpAndKeepsTheirFile) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    ZConfig config(path.c_str(), true);
    int edits = 0;
    const ScopedFlushAction editEveryTime([&](const std::string&) {
        ++edits;
        ReplaceFromOutside(path, "[FPS]\nLightTime = " + std::to_string(edits) + "\n");
    });
    EXPECT_FALSE(config.writeEntry("SCREEN", "LightUpKey", 27));
    EXPECT_GT(edits, 1) << "it merged again";
    // Each edit writes its own number, so the file holding the last one shows that nothing was
    // renamed over it after the final attempt.
    EXPECT_EQ(ReadFile(path), "[FPS]\nLightTime = " + std::to_string(edits) + "\n");
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
}

TEST(PlatformConfig, ReloadSeesAnotherWriter) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    ZConfig reader(path.c_str(), true);
    // Two objects on one file, each with its own copy in memory. The writer's save reaches the
    // file but not the reader's copy, which stays at 13 until it is told to reload.
    ZConfig writer(path.c_str(), true);
    ASSERT_TRUE(writer.writeEntry("SCREEN", "LightUpKey", 27));
    EXPECT_EQ(reader.readNumEntry("SCREEN", "LightUpKey", 0), 13) << "read once at construction";
    reader.reload();
    EXPECT_EQ(reader.readNumEntry("SCREEN", "LightUpKey", 0), 27);
}

// Each row has text that would not read back as the entry written. A line break in a value could
// start a new group, brackets would garble the header, an equals sign would end the key early, a
// leading # or ; would turn the entry into a comment, and blanks at the edge of a name would be
// lost.
TEST(PlatformConfig, WritesThatWouldChangeTheFileStructureAreRefused) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    const struct {
        const char* group;
        const char* key;
        const char* value;
    } cases[] = {
        {"SCREEN", "LightUpKey", "1\n[FPS]\nLimitFPS = false"},
        {"SCREEN", "LightUpKey", "1\r2"},
        {"SCREEN\n[X]", "K", "v"},
        {"G]", "K", "v"},
        {"[G", "K", "v"},
        {"G", "K=1", "v"},
        {"G", "#K", "v"},
        {"G", ";K", "v"},
        {"G", "[K", "v"},
        {"", "K", "v"},
        {"G", "", "v"},
        {" G", "K", "v"},
        {"G", "K ", "v"},
        {"G", "K\nJ", "v"},
    };
    ZConfig config(path.c_str(), true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.key + "=" + c.value);
        EXPECT_FALSE(config.writeEntry(c.group, c.key, QString(c.value)));
        // A refused value must not linger in memory either, where it would be read now or go out
        // with a later save.
        EXPECT_STRNE(config.readEntry(c.group, c.key, "").latin1(), c.value);
        EXPECT_EQ(ReadFile(path), kSimpleFile);
    }
    EXPECT_EQ(config.readNumEntry("SCREEN", "LightUpKey", 0), 13);
}

// A write that cannot complete leaves the old file, returns false and keeps
// the old value in memory. Each failure is brought about in a child process.
TEST(PlatformConfig, FailedWriteKeepsTheOldFile) {
    // Each failure is a function without captures that the child runs on its directory before it
    // opens the configuration.
    const struct {
        const char* name;
        void (*prepare)(const std::string& dir);
    } failures[] = {
        {"read-only directory",
         [](const std::string& dir) {
             // Permission bits do not hold back the superuser, so the child gives up that identity
             // instead. The group has to go first, as the right to change it is lost with the user
             // id.
             if (geteuid() == 0) {
                 // The superuser writes anywhere: write as an ordinary user.
                 if (setgid(65534) != 0 || setuid(65534) != 0) std::exit(3);
             } else {
                 // The save puts a new file into the directory, so taking away the directory's
                 // write permission is enough to stop it.
                 chmod(dir.c_str(), 0555);
             }
         }},
        {"full disk",
         [](const std::string&) {
             // Without this the signal would end the child at the first write beyond the limit,
             // before the save could return false.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{8, 8};
             if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(3);
         }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        TempDir dir;
        const std::string path = dir.file("config");
        WriteFile(path, kSimpleFile);
        // Readable for others too, because a child that has become an ordinary user must still
        // read 13 from it.
        chmod(path.c_str(), 0644);
        // A child is needed because neither the changed user id nor the lowered hard limit could
        // be undone. It exits with 0 when both writes are refused and memory agrees: LightUpKey is
        // still 13 and the new key is absent.
        EXPECT_EXIT(
            {
                failure.prepare(dir.path());
                ZConfig config(path.c_str(), true);
                const bool wrote = config.writeEntry("SCREEN", "LightUpKey", 27);
                const bool added = config.writeEntry("FPS", "LightTime", 9);
                const bool consistent = config.readNumEntry("SCREEN", "LightUpKey", 0) == 13 &&
                                        !config.hasEntry("FPS", "LightTime");
                std::exit(!wrote && !added && consistent ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        // The child may have changed the mode of the directory itself, which the parent shares, so
        // it is made writable again before the scratch directory is cleaned up.
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(ReadFile(path), kSimpleFile);
        EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
    }
}

TEST(PlatformConfig, GarbageFilesReadSafelyAndKeepTheirBytesOnWrite) {
    std::string binary(64 * 1024, '\0');
    // The seed is fixed and the standard defines this generator's sequence, so a failure can be
    // repeated with the same bytes.
    std::minstd_rand random(12345);
    for (char& c : binary)
        c = static_cast<char>(random() & 0xFF);
    const struct {
        const char* name;
        std::string text;
        // 13 means that no usable entry was found. The value of 300000 nines is out of range for
        // an int, and carriage returns alone do not end a line. In the NUL case 27 is expected
        // although an earlier line has the same key: with repeated keys the first one counts, so a
        // line containing a NUL is not taken as an entry.
        int expected;  // SCREEN/LightUpKey with default 13
    } cases[] = {
        {"very long line", std::string(300000, 'x') + "\n[SCREEN]\nLightUpKey = 27\n", 27},
        {"very long value", "[SCREEN]\nLightUpKey = " + std::string(300000, '9') + "\n", 13},
        {"no line ends", "[SCREEN] LightUpKey = 27", 13},
        {"carriage returns only", "[SCREEN]\rLightUpKey = 27\r", 13},
        {"NUL bytes", WithNuls("[SCREEN]\nLight\0UpKey = 5\nLightUpKey = 2\0 7\nLightUpKey = 27\n"),
         27},
        {"malformed lines",
         "[\n=5\n[]\nLightUpKey = 1\n[SCREEN\n]\n[SCREEN]\nnoequals\nLightUpKey = 27\n", 27},
        {"binary data", binary, 13},
        {"empty file", "", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("config");
        WriteFile(path, c.text);
        ZConfig config(path.c_str(), true);
        EXPECT_EQ(config.readNumEntry("SCREEN", "LightUpKey", 13), c.expected);
        ASSERT_TRUE(config.writeEntry("FPS", "LightTime", 9));
        const std::string written = ReadFile(path).value_or("");
        // None of the texts has an FPS group, so the write adds one at the end and the old content
        // must be an exact prefix of the result.
        EXPECT_EQ(written.substr(0, c.text.size()), c.text) << "the old bytes stay in place";
        ZConfig later(path.c_str(), true);
        EXPECT_EQ(later.readNumEntry("FPS", "LightTime", 0), 9);
        EXPECT_EQ(later.readNumEntry("SCREEN", "LightUpKey", 13), c.expected);
    }
}

// The huge file holds a valid entry followed by 2 MiB of filler, so reading 99 and not 13 shows
// that it was rejected as a whole. The pipe has no writer, and an ordinary blocking open for
// reading would hang there.
TEST(PlatformConfig, FilesThatAreNotConfigurationFilesAreNeverOverwritten) {
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"huge file",
         [](const std::string& path) {
             WriteFile(path, kSimpleFile + std::string(2 << 20, '#') + "\n");
         }},
        {"directory", [](const std::string& path) { mkdir(path.c_str(), 0755); }},
        {"named pipe", [](const std::string& path) { mkfifo(path.c_str(), 0644); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("config");
        c.make(path);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        ZConfig config(path.c_str(), true);
        EXPECT_EQ(config.readNumEntry("SCREEN", "LightUpKey", 99), 99);
        EXPECT_FALSE(config.writeEntry("SCREEN", "LightUpKey", 27));
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        // The same inode and size mean that the object was neither replaced nor written to, which
        // also covers the directory and the pipe, whose content cannot be compared as text.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
    }
}

TEST(PlatformConfig, ASaveKeepsWhatWasWrittenToTheFileSinceItWasRead) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    ZConfig config(path.c_str(), true);
    // Another program (or the user) edits the file while this one runs.
    WriteFile(path, "[SCREEN]\nLightUpKey = 13\nEnableFade = false\n[FPS]\nLightTime = 9\n");
    // The write goes to a group that neither version of the file has, so the result shows the two
    // sources side by side: the outside edit unchanged, and the new group appended to it.
    ASSERT_TRUE(config.writeEntry("WDG_CLOCK", "X", 4));
    EXPECT_EQ(ReadFile(path).value_or(""),
              "[SCREEN]\nLightUpKey = 13\nEnableFade = false\n[FPS]\nLightTime = 9\n\n"
              "[WDG_CLOCK]\nX = 4\n");
    // The save also took the edited text into memory. The object was built when this key did not
    // exist, and would otherwise return the default, true.
    EXPECT_FALSE(config.readBoolEntry("SCREEN", "EnableFade", true)) << "reads see the edit";
}

TEST(PlatformConfig, ASaveNeverMakesAFileTheReaderWouldRefuse) {
    // The largest size that still reads, 1048576 bytes.
    constexpr size_t kLimit = 1 << 20;
    const std::string header = "[A]\nK = 1\n#";
    for (size_t room : {0, 1}) {
        SCOPED_TRACE(room);
        TempDir dir;
        const std::string path = dir.file("config");
        // The comment fills the file so that writing K = 22 makes it exactly
        // the limit (room 1) or one byte over it (room 0).
        const std::string filler(kLimit - header.size() - 1 - room, 'x');
        WriteFile(path, header + filler + "\n");
        ZConfig config(path.c_str(), true);
        // 22 is one byte longer than the 1 it replaces and 222 is two bytes longer. With room 1
        // the file grows from 1048575 bytes to exactly the limit and is saved; with room 0 it is
        // at the limit already, so any growth must be refused.
        const bool saved = config.writeEntry("A", "K", room == 1 ? 22 : 222);
        EXPECT_EQ(saved, room == 1);
        const std::string text = ReadFile(path).value_or("");
        EXPECT_LE(text.size(), kLimit);
        // A fresh object reads from the disk, not from the writer's memory. A file over the limit
        // would be rejected as a whole and give -1.
        ZConfig reader(path.c_str(), false);
        EXPECT_EQ(reader.readNumEntry("A", "K", -1), room == 1 ? 22 : 1)
            << "the file on disk still reads";
    }
}

// Temporaries of its own that no save holds are removed; one that another
// process's save still writes stays until that save lets it go.
TEST(PlatformConfig, StaleTemporariesOfItsOwnAreRemovedAtStartAndSave) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    // Near misses of the temporary's name, which is a dot, the file's name, another dot and six
    // letters or digits. These have eight characters at the end, another file's name, no leading
    // dot, or a hyphen among the six. They belong to someone else and must stay.
    const std::set<std::string> others = {"config", ".config.toolong7", ".other.AbC123",
                                          "config.AbC123", ".config.Ab-123"};
    for (const std::string& name : others)
        if (name != "config") WriteFile(dir.file(name), "x");
    WriteFile(dir.file(".config.AbC123"), "[SCREEN]\n");
    WriteFile(dir.file(".config.HeLd12"), "[SCREEN]\n");
    // Taken before the ZConfig is built, because the clean-up at start would otherwise remove this
    // file as stale.
    HeldLock inFlight(dir.file(".config.HeLd12"));
    std::set<std::string> kept = others;
    kept.insert(".config.HeLd12");
    {
        ZConfig config(path.c_str(), true);
        EXPECT_EQ(DirectoryEntries(dir.path()), kept) << "removed at start";
        // Made after the clean-up at start, so it can disappear only through the one that goes
        // with the save.
        WriteFile(dir.file(".config.q1W2e3"), "[SCREEN]\n");
        ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
        EXPECT_EQ(DirectoryEntries(dir.path()), kept) << "removed at a save";
        // The file itself has not changed, just the lock on it is gone; that alone makes it stale
        // for the next save.
        inFlight.release();
        ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 28));
        EXPECT_EQ(DirectoryEntries(dir.path()), others) << "removed once no save holds it";
    }
}

// Saves take turns on the directory the file is in; one that cannot get its
// turn (a save elsewhere hung while it held it) waits a bounded time, then
// saves all the same, leaving every temporary in place, as any of them may
// be the hung save's.
TEST(PlatformConfig, SavesTakeTurnsAndAHungTurnHoldsUpASaveOnlyBriefly) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    ZConfig config(path.c_str(), true);
    std::vector<bool> lockedWhileFlushing;
    {
        // The probe runs inside the save, at the moment its copy is flushed. The block ends its
        // effect, so that the later save does not add to the vector.
        const ScopedFlushAction probe(
            [&](const std::string&) { lockedWhileFlushing.push_back(IsLocked(dir.path())); });
        ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
    }
    // A single element also shows that one flush was enough for an undisturbed save.
    EXPECT_EQ(lockedWhileFlushing, std::vector<bool>{true}) << "its turn while it writes";
    EXPECT_FALSE(IsLocked(dir.path())) << "and not after";

    WriteFile(dir.file(".config.AbC123"), "[SCREEN]\n");
    // Held until the end of the test, so neither the object built next nor the save after it can
    // get a turn. A wait without a limit would hang here.
    HeldLock hung(dir.path());
    // Built for its clean-up at start, which must also leave the temporary alone while the turn
    // belongs to someone else.
    ZConfig another(path.c_str(), true);
    EXPECT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 28));
    EXPECT_EQ(ReadFile(path), "[SCREEN]\nLightUpKey = 28\n");
    EXPECT_EQ(DirectoryEntries(dir.path()), (std::set<std::string>{"config", ".config.AbC123"}));
}

// Another save's clean-up (or anything else) may take the temporary away
// before its rename: the save writes a new copy.
TEST(PlatformConfig, ASaveWhoseTemporaryVanishedWritesItAgain) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    ZConfig config(path.c_str(), true);
    int flushes = 0;
    const ScopedFlushAction takeFirst([&](const std::string& temporary) {
        // The save still has the file open, so the flush itself works and the loss shows when the
        // copy is to be renamed. Just the first copy is taken away; the second goes through, which
        // gives the two flushes expected below.
        if (flushes++ == 0) unlink(temporary.c_str());
    });
    EXPECT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(ReadFile(path), "[SCREEN]\nLightUpKey = 27\n");
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"config"});
}

// The file's own permission would not stop a save by itself: renaming over a file needs write
// permission for the directory, not for the file, and root passes such checks anyway. The refusal
// therefore has to come from looking at the file's mode.
TEST(PlatformConfig, AReadOnlyFileIsNotWrittenEvenByRoot) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, kSimpleFile);
    chmod(path.c_str(), 0444);
    ZConfig config(path.c_str(), true);
    EXPECT_FALSE(config.writeEntry("SCREEN", "LightUpKey", 27));
    // The batch is tried as well, because there the file is saved by the commit, which has to
    // report the refusal.
    config.beginBatch();
    config.writeEntry("SCREEN", "LightUpKey", 27);
    EXPECT_FALSE(config.commitBatch());
    EXPECT_EQ(ReadFile(path).value_or(""), kSimpleFile);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// The three writes cover the places where a line end is produced: a replaced value, a key added to
// a group, and a new group with its blank line and header. A bare line feed in any of them would
// leave the file with mixed line ends.
TEST(PlatformConfig, WritesKeepTheFilesCrlfLineEnds) {
    TempDir dir;
    const std::string path = dir.file("config");
    WriteFile(path, "[SCREEN]\r\nLightUpKey = 13\r\n");
    ZConfig config(path.c_str(), true);
    ASSERT_TRUE(config.writeEntry("SCREEN", "LightUpKey", 27));
    ASSERT_TRUE(config.writeEntry("SCREEN", "EnableFade", false));
    ASSERT_TRUE(config.writeEntry("FPS", "LightTime", 9));
    EXPECT_EQ(
        ReadFile(path).value_or(""),
        "[SCREEN]\r\nLightUpKey = 27\r\nEnableFade = false\r\n\r\n[FPS]\r\nLightTime = 9\r\n");
    // The carriage return is not taken as part of the value, or "27" would no longer parse as a
    // whole number and the default 0 would come back.
    EXPECT_EQ(config.readNumEntry("SCREEN", "LightUpKey", 0), 27);
}
