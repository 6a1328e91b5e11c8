// The configuration file: an INI text kept in memory line by line, so that a
// write changes only its own line and every other byte the user wrote stays
// as it was.
#include "zconfig.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "config_text.h"
#include "data_file.h"

namespace {

// A configuration file is a few hundred bytes; anything far larger is not
// one of ours, so it is neither parsed nor overwritten.
constexpr size_t kMaxFileBytes = 1 << 20;

using FileState = data_file::State;

struct Line {
    enum class Kind { Other, Group, Entry };
    std::string raw;  // the line as written, without its '\n'
    Kind kind = Kind::Other;
    std::string group;      // the group header's name, or the entry's group
    std::string key;        // entries only
    std::string value;      // entries only, trimmed
    size_t valueStart = 0;  // entries only: where the value's text begins in raw
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

Line ParseLine(const std::string& raw, const std::string& currentGroup) {
    Line line;
    line.raw = raw;
    line.group = currentGroup;
    const std::string text = Trim(raw);
    if (text.empty() || text[0] == '#' || text[0] == ';' || raw.find('\0') != std::string::npos) {
        return line;
    }
    if (text.front() == '[' && text.back() == ']' && text.size() >= 2) {
        line.kind = Line::Kind::Group;
        line.group = Trim(text.substr(1, text.size() - 2));
        return line;
    }
    const size_t equals = raw.find('=');
    if (equals == std::string::npos) return line;
    line.key = Trim(raw.substr(0, equals));
    if (line.key.empty()) return line;
    line.kind = Line::Kind::Entry;
    line.valueStart = equals + 1;
    while (line.valueStart < raw.size() && IsBlank(raw[line.valueStart]))
        ++line.valueStart;
    line.value = Trim(raw.substr(equals + 1));
    return line;
}

void ParseText(const std::string& text, std::vector<Line>& lines, bool& finalNewline) {
    lines.clear();
    std::string group;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(ParseLine(text.substr(start, end - start), group));
        group = lines.back().group;
        start = end + 1;
    }
    finalNewline = text.empty() || text.back() == '\n';
}

std::string Serialise(const std::vector<Line>& lines, bool finalNewline) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i].raw;
        if (i + 1 < lines.size() || finalNewline) text += '\n';
    }
    return text;
}

// A save that finds the file changed by another program while it wrote its
// copy merges again from the new file, and one whose copy was taken away
// before its rename writes it again: at most this many times in all.
constexpr int kSaveAttempts = 4;
// Symbolic links followed to the file a save replaces, as many as the
// kernel follows in one path.
constexpr int kMaxLinkHops = 40;
// Saves of files in one directory take turns (SaveTurn). A save holds its
// turn for a few milliseconds on the phone's flash, a few hundred while the
// flash is busy with other writes; one that still holds it after a second
// is hung (stopped, or stuck on a failing disk). The unlock ends with a
// save and the phone stays locked until it is done, so a save waits no
// longer than this for its turn, then saves without it.
constexpr int kTurnWaitMs = 1000;
constexpr long kTurnPollNs = 1000000;

// Reads the whole file; a FIFO, device, directory or oversized file is
// refused without blocking or reading it. `opened` receives the file's
// status from before its first byte was read.
FileState ReadFile(const std::string& path, std::string& text, struct stat* opened = nullptr) {
    return data_file::Read(path.c_str(), text, kMaxFileBytes, opened);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

std::string ParentDirectory(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos) ? path : path.substr(slash + 1);
}

// The file a save replaces: the file at the end of the symbolic links that
// path may be (relative links counted from their own directory), also when
// the last link names a file not yet there, so that a linked configuration
// file stays linked and its target gets the save. None when the links go on
// past the kernel's limit (a loop, or a chain too long): such a path is not
// saved.
std::optional<std::string> WriteTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof link - 1);
        if (length < 0) return current;  // not a link, or nothing there
        if (hop == kMaxLinkHops) return std::nullopt;
        link[length] = '\0';
        current = (link[0] == '/') ? std::string(link) : ParentDirectory(current) + "/" + link;
    }
}

// What tells whether the file is still the one a save read: another program
// that replaced it changed its device or inode, one that wrote into it its
// size or its modification time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

FileIdentity IdentityOf(const struct stat& info) {
    return FileIdentity{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

FileIdentity CurrentIdentity(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (!a.exists || !b.exists) return a.exists == b.exists;
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// The temporary files a save makes: "." + name + "." + six characters.
std::string TemporaryTemplate(const std::string& target) {
    return ParentDirectory(target) + "/." + BaseName(target) + ".XXXXXX";
}

// A save's new copy of the file, the slow part of a save: a temporary file
// beside the target, locked (flock) by the save from its making until its
// rename, so that a clean-up tells it from one that a save cut short left
// behind. The lock is held through a second descriptor, which outlives the
// first one's close (where a write error may show).
class Temporary {
public:
    // The file with text and the given mode, flushed to disk; made() is
    // false when it could not be made (nothing is left behind then).
    Temporary(const std::string& target, const std::string& text, mode_t mode)
        : path_(TemporaryTemplate(target)) {
        const int fd = mkostemp(&path_[0], O_CLOEXEC);
        if (fd < 0) {
            path_.clear();
            return;
        }
        // Where the file system has no locks, the copy is written unlocked.
        if (flock(fd, LOCK_EX) == 0) held_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok) discard();
    }
    // Removes the file unless it was renamed, and lets it go.
    ~Temporary() {
        discard();
        if (held_ >= 0) ::close(held_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool made() const { return !path_.empty(); }

    enum class Renamed { Done, Vanished, Failed };

    // Puts the file in target's place in one step, then syncs the directory
    // (when open) so that the rename is on disk. Vanished: the file was taken
    // away before its rename (target is untouched then, as on failure).
    Renamed renameOver(const std::string& target, int directory) {
        if (rename(path_.c_str(), target.c_str()) != 0) {
            if (errno != ENOENT) return Renamed::Failed;
            path_.clear();  // taken away: nothing of its own left to remove
            return Renamed::Vanished;
        }
        path_.clear();
        if (directory >= 0) fsync(directory);
        return Renamed::Done;
    }

private:
    void discard() {
        if (!path_.empty()) unlink(path_.c_str());
        path_.clear();
    }

    std::string path_;
    int held_ = -1;
};

bool MakeDirectories(const std::string& dir) {
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ConfigDirectory() {
    std::string own = NonEmptyEnv("VORLA_CONFIG_DIR");
    if (!own.empty()) return own;
    const std::string xdg = NonEmptyEnv("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/vorla";
    std::string home = NonEmptyEnv("HOME");
    if (home.empty()) {
        const passwd* user = getpwuid(getuid());
        if (user && user->pw_dir) home = user->pw_dir;
    }
    return (home.empty() ? std::string(".") : home) + "/.config/vorla";
}

std::string ResolvePath(const std::string& fileName) {
    if (!fileName.empty() && fileName[0] == '/') return fileName;
    return ConfigDirectory() + "/" + fileName;
}

bool HasAny(const std::string& text, const char* characters) {
    return text.find_first_of(characters) != std::string::npos ||
           text.find('\0') != std::string::npos;
}

// Names and values that would change the file's structure when written
// (a line end, a ']' in a group, an '=' in a key, a comment mark) are refused,
// and so is a value with blanks around it, which would read back without them.
bool IsWritable(const std::string& group, const std::string& key, const std::string& value) {
    if (group.empty() || key.empty() || Trim(group) != group || Trim(key) != key) return false;
    if (HasAny(group, "\n\r[]") || HasAny(key, "\n\r=")) return false;
    if (key[0] == '#' || key[0] == ';' || key[0] == '[') return false;
    return !HasAny(value, "\n\r") && Trim(value) == value;
}

// One value to be written.
struct Entry {
    std::string group;
    std::string key;
    std::string value;
};

// Where a (group, key) is read from: its first line; size() when absent.
size_t FindEntry(const std::vector<Line>& lines, const std::string& group, const std::string& key) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::Entry && line.group == group && line.key == key) return i;
    }
    return lines.size();
}

// Where a new key of the group goes: after the last entry (or the header) of
// the group's last section; size() when the group is absent.
size_t GroupEnd(const std::vector<Line>& lines, const std::string& group) {
    size_t end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::Group && line.group == group) end = i;
        if (line.kind == Line::Kind::Entry && line.group == group && end != lines.size()) end = i;
    }
    return end;
}

bool EndsWithCr(const std::string& raw) {
    return !raw.empty() && raw.back() == '\r';
}

// Sets group/key to value in lines: an existing key keeps its line up to the
// value, a new key follows the last key of its group, a new group goes at the
// end after a blank line. Rewritten and added lines keep the file's line
// ends (CRLF when its first line has one).
void ApplyEntry(std::vector<Line>& lines, bool& finalNewline, const Entry& entry) {
    const std::string cr = (!lines.empty() && EndsWithCr(lines.front().raw)) ? "\r" : "";
    const size_t at = FindEntry(lines, entry.group, entry.key);
    if (at != lines.size()) {
        Line& line = lines[at];
        const std::string ownCr = EndsWithCr(line.raw) ? "\r" : "";
        line = ParseLine(line.raw.substr(0, line.valueStart) + entry.value + ownCr, entry.group);
        return;
    }
    const Line added = ParseLine(entry.key + " = " + entry.value + cr, entry.group);
    const size_t end = GroupEnd(lines, entry.group);
    if (end != lines.size()) {
        if (end + 1 == lines.size()) finalNewline = true;
        lines.insert(lines.begin() + static_cast<long>(end + 1), added);
        return;
    }
    if (!lines.empty() && !Trim(lines.back().raw).empty()) {
        lines.push_back(ParseLine(cr, entry.group));
    }
    lines.push_back(ParseLine("[" + entry.group + "]" + cr, entry.group));
    lines.push_back(added);
    finalNewline = true;
}

// A name TemporaryTemplate makes for base.
bool IsOwnTemporary(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// Whether a save still writes the temporary (see Temporary): it is a
// regular file whose lock is taken. Tried without waiting, and without
// opening anything that is not a regular file.
bool HeldBySave(int directory, const char* name) {
    struct stat info {};
    if (fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

int OpenDirectory(const std::string& dir) {
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Takes an exclusive lock on fd, trying again every kTurnPollNs for at most
// waitMs (a blocking flock could not be given up).
bool LockWithin(int fd, int waitMs) {
    const timespec pause{0, kTurnPollNs};
    for (long waitedNs = 0;; waitedNs += kTurnPollNs) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waitedNs >= waitMs * 1000000L) {
            return false;
        }
        nanosleep(&pause, nullptr);
    }
}

// Saves of files in one directory take turns: a save holds an exclusive
// lock (flock) on the directory itself, which adds no file to it, from
// before it removes stale temporaries until its rename is done, so that no
// two saves merge from the same old file and none takes another's
// temporary. A save that did not get its turn in time goes on without it
// and removes no temporary, as any may be that of the save holding the
// turn.
class SaveTurn {
public:
    // Opens dir (made first when missing and `make` is set) and waits at
    // most waitMs for the turn.
    SaveTurn(const std::string& dir, bool make, int waitMs) : fd_(OpenDirectory(dir)) {
        if (fd_ < 0 && errno == ENOENT && make && MakeDirectories(dir)) fd_ = OpenDirectory(dir);
        held_ = fd_ >= 0 && LockWithin(fd_, waitMs);
    }
    // Closing the directory ends the turn.
    ~SaveTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    SaveTurn(const SaveTurn&) = delete;
    SaveTurn& operator=(const SaveTurn&) = delete;

    // The directory, open; -1 when it could not be opened.
    int directory() const { return fd_; }

    // Removes, in the turn only, what saves cut short by a kill left behind:
    // the temporaries of target (a file in this directory) that no save
    // holds; nothing else.
    void removeStaleTemporaries(const std::string& target) const {
        if (!held_) return;
        const std::string base = BaseName(target);
        DIR* listing = opendir(ParentDirectory(target).c_str());
        if (!listing) return;
        while (const dirent* item = readdir(listing)) {
            if (IsOwnTemporary(item->d_name, base) && !HeldBySave(dirfd(listing), item->d_name)) {
                unlinkat(dirfd(listing), item->d_name, 0);
            }
        }
        closedir(listing);
    }

private:
    int fd_;
    bool held_ = false;
};

}  // namespace

struct ZConfig::Impl {
    std::string path;
    bool create = false;
    FileState state = FileState::Missing;
    std::vector<Line> lines;
    bool finalNewline = true;
    // Where each (group, key) is read from: its first line in the file.
    std::map<std::pair<std::string, std::string>, size_t> entries;

    void load() {
        std::string text;
        state = ReadFile(path, text);
        ParseText(text, lines, finalNewline);
        index();
    }

    void index() {
        entries.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == Line::Kind::Entry) {
                entries.emplace(std::make_pair(line.group, line.key), i);
            }
        }
    }

    const Line* find(const std::string& group, const std::string& key) const {
        const auto it = entries.find(std::make_pair(group, key));
        return it == entries.end() ? nullptr : &lines[it->second];
    }

    bool write(const std::string& group, const std::string& key, const std::string& value) {
        if (!IsWritable(group, key, value)) return false;
        const Entry entry{group, key, value};
        if (batchDepth == 0) return save({entry});
        ApplyEntry(lines, finalNewline, entry);
        index();
        pending.push_back(entry);
        return true;
    }

    // At construction: what saves cut short left, when no other save is
    // under way (without waiting for one, nor making directories).
    void removeStaleTemporaries() const {
        const std::optional<std::string> target = WriteTarget(path);
        if (!target) return;
        const SaveTurn turn(ParentDirectory(*target), false, 0);
        turn.removeStaleTemporaries(*target);
    }

    // One atomic replacement of the file: the file as it is now (other
    // programs or the user may have changed it since it was read) with only
    // `writes` applied. Should another program change the file while the
    // new copy is written, the merge starts again from its new content (a
    // few times at most; then the save fails and their file stays). A file
    // the reader would refuse (not a regular file, over the size limit) is
    // not written, nor is a read-only one, nor a result over the size limit,
    // nor a path whose links go on past the kernel's limit. Other saves into
    // the directory wait for this one, and it for them (SaveTurn).
    bool save(const std::vector<Entry>& writes) {
        const std::optional<std::string> target = WriteTarget(path);
        if (!target) return false;
        const SaveTurn turn(ParentDirectory(*target), create, kTurnWaitMs);
        turn.removeStaleTemporaries(*target);
        for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
            const SaveResult result = saveOnce(*target, writes, turn.directory());
            if (result != SaveResult::Again) return result == SaveResult::Saved;
        }
        return false;
    }

    // Again: the file changed, or the new copy vanished, before the rename.
    enum class SaveResult { Saved, Failed, Again };

    SaveResult saveOnce(const std::string& target, const std::vector<Entry>& writes,
                        int directory) {
        std::string text;
        struct stat opened {};
        const FileState current = ReadFile(target, text, &opened);
        const bool loaded = current == FileState::Loaded;
        // A file whose mode has no write bit was made read-only by its
        // owner: it is not replaced, even by a process (root on the phone)
        // that could.
        if (current == FileState::Unusable || (loaded && (opened.st_mode & 0222) == 0)) {
            return SaveResult::Failed;
        }
        if (!loaded && !create) return SaveResult::Failed;
        std::vector<Line> next;
        bool nextFinalNewline = true;
        ParseText(text, next, nextFinalNewline);
        for (const Entry& entry : writes)
            ApplyEntry(next, nextFinalNewline, entry);
        const std::string content = Serialise(next, nextFinalNewline);
        if (content.size() > kMaxFileBytes) return SaveResult::Failed;
        const mode_t mode = loaded ? (opened.st_mode & 07777) : 0600;
        Temporary temp(target, content, mode);
        if (!temp.made()) return SaveResult::Failed;
        const FileIdentity read = loaded ? IdentityOf(opened) : FileIdentity{};
        if (!SameFile(read, CurrentIdentity(target))) return SaveResult::Again;
        const Temporary::Renamed renamed = temp.renameOver(target, directory);
        if (renamed != Temporary::Renamed::Done) {
            return renamed == Temporary::Renamed::Vanished ? SaveResult::Again : SaveResult::Failed;
        }
        state = FileState::Loaded;
        lines = std::move(next);
        finalNewline = nextFinalNewline;
        index();
        return SaveResult::Saved;
    }

    bool commitBatch() {
        if (batchDepth == 0 || --batchDepth > 0 || pending.empty()) return true;
        const std::vector<Entry> writes = std::move(pending);
        pending.clear();
        return save(writes);
    }

    // Writes of an open batch, held in memory until the batch is committed.
    int batchDepth = 0;
    std::vector<Entry> pending;
};

ZConfig::ZConfig(const QString& fileName, bool create) : impl_(new Impl) {
    impl_->path = ResolvePath(fileName.latin1());
    impl_->create = create;
    if (create) impl_->removeStaleTemporaries();
    impl_->load();
}

ZConfig::~ZConfig() = default;

int ZConfig::readNumEntry(const QString& group, const QString& key, int def) const {
    const Line* line = impl_->find(group.latin1(), key.latin1());
    int value = def;
    return (line && config_text::ParseInt(line->value, value)) ? value : def;
}

bool ZConfig::readBoolEntry(const QString& group, const QString& key, bool def) const {
    const Line* line = impl_->find(group.latin1(), key.latin1());
    bool value = def;
    return (line && config_text::ParseBool(line->value, value)) ? value : def;
}

QString ZConfig::readEntry(const QString& group, const QString& key, const QString& def) const {
    const Line* line = impl_->find(group.latin1(), key.latin1());
    return line ? QString(line->value) : def;
}

bool ZConfig::hasEntry(const QString& group, const QString& key) const {
    return impl_->find(group.latin1(), key.latin1()) != nullptr;
}

bool ZConfig::writeEntry(const QString& group, const QString& key, int value) {
    return impl_->write(group.latin1(), key.latin1(), std::to_string(value));
}

bool ZConfig::writeEntry(const QString& group, const QString& key, bool value) {
    return impl_->write(group.latin1(), key.latin1(), value ? "true" : "false");
}

bool ZConfig::writeEntry(const QString& group, const QString& key, const QString& value) {
    return impl_->write(group.latin1(), key.latin1(), value.latin1());
}

const std::string& ZConfig::filePath() const {
    return impl_->path;
}

void ZConfig::reload() {
    impl_->load();
}

void ZConfig::beginBatch() {
    ++impl_->batchDepth;
}

bool ZConfig::commitBatch() {
    return impl_->commitBatch();
}
