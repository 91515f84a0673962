#include "engine/core/SaveFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/PersistentData.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalHeader = "foodstall journal 1";
constexpr const char* kJournalEnd = "end";

std::atomic<int> stepCount{0};

std::mutex hooksMutex;
SaveFolder::Hooks& hooks() {
    static SaveFolder::Hooks h;
    return h;
}
SaveFolder::Hooks CurrentHooks() {
    std::lock_guard lock(hooksMutex);
    return hooks();
}

#ifdef FOODSTALL_TEST_HOOKS
struct CrashPoint {
    int step = 0;  // 0: none
    bool after = false;
};

CrashPoint ReadCrashPoint() {
    CrashPoint p;
    const char* v = std::getenv("FOODSTALL_CRASH_AT_SAVE");
    if (!v || !*v) return p;
    std::string s(v);
    std::size_t colon = s.find(':');
    p.step = std::atoi(s.substr(0, colon).c_str());
    p.after = colon != std::string::npos && s.substr(colon + 1) == "after";
    return p;
}

CrashPoint& crashPoint() {
    static CrashPoint p = ReadCrashPoint();
    return p;
}

// Ends the process the hard way, as a power cut or a kill would: nothing is flushed or unwound.
void CrashIfAt(int step, bool after) {
    const CrashPoint& p = crashPoint();
    if (p.step == step && p.after == after) ::kill(::getpid(), SIGKILL);
}

// FOODSTALL_SAVE_TRACE=DIR keeps every step as DIR/<step>: for each file its name, its size and
// its bytes, each on a line of its own.
void Trace(int step, const std::vector<SaveChange>& changes) {
    const char* dir = std::getenv("FOODSTALL_SAVE_TRACE");
    if (!dir || !*dir) return;
    std::string record;
    for (const SaveChange& c : changes) record += c.name + "\n" + std::to_string(c.bytes.size()) + "\n" + c.bytes + "\n";
    std::string error;
    Files::WriteAtomically(fs::path(dir) / std::to_string(step), record, error);
}
#else
void CrashIfAt(int, bool) {}
void Trace(int, const std::vector<SaveChange>&) {}
#endif

// Test builds: FOODSTALL_SAVE_NO_FSYNC skips the flushes to the disk, for runs that are ended by
// kills (the system keeps what was written) and never by a power cut.
bool SkipSync() {
#ifdef FOODSTALL_TEST_HOOKS
    static const bool skip = std::getenv("FOODSTALL_SAVE_NO_FSYNC") != nullptr;
    return skip;
#else
    return false;
#endif
}

SaveFailure Failure(const std::string& what, const fs::path& path, int code) {
    return SaveFailure{code, what + " " + path.string() + ": " + std::strerror(code)};
}

// Writes the bytes to a new file and flushes them to the disk.
std::optional<SaveFailure> WriteSynced(const fs::path& path, const std::string& bytes,
                                       const SaveFolder::Hooks* h = nullptr) {
    if (h && h->failWrite)
        if (int code = h->failWrite(path)) return Failure("cannot write", path, code);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Failure("cannot create", path, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return Failure("cannot write", path, code);
        }
        done += static_cast<std::size_t>(n);
    }
    if (!SkipSync() && ::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        return Failure("cannot flush", path, code);
    }
    if (::close(fd) != 0) return Failure("cannot close", path, errno);
    return std::nullopt;
}

// Makes renames in the folder durable; a folder that cannot be synced is no reason to fail.
void SyncFolder(const fs::path& dir) {
    if (SkipSync()) return;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// The current version of file becomes its backup. Best effort: without it the older backup stays,
// which is still a whole file.
void KeepBackup(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    fs::path backup = SaveFolder::BackupOf(file);
    fs::path tmp = Files::TemporaryPathFor(backup);
    if (::link(file.c_str(), tmp.c_str()) != 0) {
        // Folders without hard links get a copy.
        auto bytes = Files::ReadText(file);
        if (!bytes || WriteSynced(tmp, *bytes)) {
            RemoveQuietly(tmp);
            return;
        }
    }
    if (::rename(tmp.c_str(), backup.c_str()) != 0) RemoveQuietly(tmp);
}

// A path inside the folder: relative, without "." or ".." parts, and fit for a journal line.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.find_first_of(std::string("\0\n\t", 3)) != std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

struct JournalEntry {
    std::string temp, target;
};

// The entries of a journal, or nothing when it is not one of ours or names anything but our own
// temporary files of files in this folder.
std::optional<std::vector<JournalEntry>> ReadJournal(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kJournalHeader) return std::nullopt;
    std::vector<JournalEntry> entries;
    while (std::getline(in, line)) {
        if (line == kJournalEnd) return entries;
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return std::nullopt;
        JournalEntry e{line.substr(0, tab), line.substr(tab + 1)};
        if (!IsPlainName(e.temp) || !IsPlainName(e.target) ||
            !Files::IsTemporaryName(fs::path(e.temp).filename().string()) ||
            e.temp.rfind(e.target + ".", 0) != 0)
            return std::nullopt;
        entries.push_back(std::move(e));
    }
    return std::nullopt;  // no end line
}

}  // namespace

SaveFolder::SaveFolder(fs::path dir) : dir_(std::move(dir)) {}

fs::path SaveFolder::BackupOf(const fs::path& file) {
    fs::path b = file;
    b += ".bak";
    return b;
}

int SaveFolder::StepCount() { return stepCount.load(); }

void SaveFolder::SetHooks(Hooks h) {
    std::lock_guard lock(hooksMutex);
    hooks() = std::move(h);
}

bool SaveFolder::CrashPointSet() {
#ifdef FOODSTALL_TEST_HOOKS
    return std::getenv("FOODSTALL_CRASH_AT_SAVE") != nullptr;
#else
    return false;
#endif
}

void SaveFolder::ResetStepCount() {
    stepCount = 0;
#ifdef FOODSTALL_TEST_HOOKS
    crashPoint() = ReadCrashPoint();
#endif
}

std::optional<SaveFailure> SaveFolder::Commit(const std::vector<SaveChange>& changes) {
    if (changes.empty()) return std::nullopt;
    std::error_code ec;
    for (const SaveChange& c : changes) {
        if (!IsPlainName(c.name)) return SaveFailure{EINVAL, "not a file name: \"" + c.name + "\""};
        const fs::path folder = (dir_ / c.name).parent_path();
        fs::create_directories(folder, ec);
        if (ec) return SaveFailure{ec.value(), "cannot make folder " + folder.string() + ": " + ec.message()};
    }
    // A step cut short earlier (its files not all renamed) is finished before anything newer
    // lands on top of it.
    if (lateRenames_) {
        Recover();
        lateRenames_ = false;
    }
    hooks_ = CurrentHooks();
    if (hooks_.onStep) hooks_.onStep(changes);
    std::optional<SaveFailure> failure = changes.size() == 1 ? CommitOne(changes.front()) : CommitMany(changes);
    if (!failure) PersistentData::Flush();
    return failure;
}

std::optional<SaveFailure> SaveFolder::CommitOne(const SaveChange& change) {
    const int step = ++stepCount;
    Trace(step, {change});
    const fs::path target = dir_ / change.name;
    const fs::path tmp = Files::TemporaryPathFor(target);
    if (auto failure = WriteSynced(tmp, change.bytes, &hooks_)) {
        RemoveQuietly(tmp);
        return failure;
    }
    KeepBackup(target);
    CrashIfAt(step, false);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        SaveFailure failure = Failure("cannot replace", target, errno);
        RemoveQuietly(tmp);
        return failure;
    }
    CrashIfAt(step, true);
    SyncFolder(target.parent_path());
    return std::nullopt;
}

std::optional<SaveFailure> SaveFolder::CommitMany(const std::vector<SaveChange>& changes) {
    const int step = ++stepCount;
    Trace(step, changes);
    std::vector<fs::path> temps;
    auto dropTemps = [&] {
        for (auto& t : temps) RemoveQuietly(t);
    };
    std::string journal = std::string(kJournalHeader) + "\n";
    for (const SaveChange& c : changes) {
        temps.push_back(Files::TemporaryPathFor(dir_ / c.name));
        if (auto failure = WriteSynced(temps.back(), c.bytes, &hooks_)) {
            dropTemps();
            return failure;
        }
        journal += temps.back().lexically_relative(dir_).string() + "\t" + c.name + "\n";
    }
    journal += std::string(kJournalEnd) + "\n";
    const fs::path journalPath = dir_ / kJournal;
    const fs::path journalTmp = Files::TemporaryPathFor(journalPath);
    temps.push_back(journalTmp);
    if (auto failure = WriteSynced(journalTmp, journal, &hooks_)) {
        dropTemps();
        return failure;
    }
    CrashIfAt(step, false);
    if (::rename(journalTmp.c_str(), journalPath.c_str()) != 0) {
        SaveFailure failure = Failure("cannot replace", journalPath, errno);
        dropTemps();
        return failure;
    }
    SyncFolder(dir_);
    CrashIfAt(step, true);
    // From here on the step is done: whatever fails now, the journal finishes it later. The
    // journal stays until the next step of several files replaces it or the folder is opened
    // again; entries whose temporary file is gone are skipped, so it needs no second flush.
    std::optional<SaveFailure> late;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const fs::path target = dir_ / changes[i].name;
        KeepBackup(target);
        if (::rename(temps[i].c_str(), target.c_str()) != 0 && !late) late = Failure("cannot replace", target, errno);
    }
    lateRenames_ = late.has_value();
    return late;
}

void SaveFolder::Recover() {
    std::error_code ec;
    const fs::path journalPath = dir_ / kJournal;
    if (fs::is_regular_file(journalPath, ec)) {
        auto text = Files::ReadText(journalPath);
        if (auto entries = text ? ReadJournal(*text) : std::nullopt) {
            for (const JournalEntry& e : *entries) {
                const fs::path temp = dir_ / e.temp;
                if (!fs::is_regular_file(temp, ec)) continue;  // renamed before the crash
                const fs::path target = dir_ / e.target;
                KeepBackup(target);
                ::rename(temp.c_str(), target.c_str());
            }
            SyncFolder(dir_);
        }
        RemoveQuietly(journalPath);
    }
    for (auto it = fs::directory_iterator(dir_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (Files::IsTemporaryName(name) && it->is_regular_file(ec)) RemoveQuietly(it->path());
    }
}
