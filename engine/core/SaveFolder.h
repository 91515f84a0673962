#pragma once
// A folder whose files change in whole steps. After a crash at any point of a step every file of
// it is either all old or all new, together with the others:
//   - each file goes to a temporary file of its own, unique name and is flushed to the disk;
//   - a step of several files then writes a journal naming them: once the journal is in place
//     the step counts as done, and the next Recover() finishes what a crash left undone;
//   - the previous version of each file stays beside it as "<name>.bak" (a hard link, no copy);
//   - the new files are renamed into place.
// A step that fails leaves every file as it was. Commit() may run on a thread of its own; one
// step at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SaveChange {
    std::string name;  // a plain file name inside the folder
    std::string bytes;
};

struct SaveFailure {
    int code = 0;        // errno
    std::string reason;  // the system's words, with the file concerned
};

class SaveFolder {
public:
    explicit SaveFolder(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    std::optional<SaveFailure> Commit(const std::vector<SaveChange>& changes);

    // Finishes a step whose journal was written, then removes the temporary files a crash left
    // behind. Only while no other process writes the folder (it is locked).
    void Recover();

    static std::filesystem::path BackupOf(const std::filesystem::path& file);
    static constexpr const char* kJournal = "saves.journal";

    // Steps committed (or attempted) in this process since the last reset. In test builds
    // FOODSTALL_CRASH_AT_SAVE=N kills the process just before the rename that completes the N-th
    // step ("N:after": just after it); the count and the setting are read again on reset.
    // FOODSTALL_SAVE_TRACE=DIR keeps a copy of every step there.
    static int StepCount();
    static void ResetStepCount();
    // A crash point is set (test builds only).
    static bool CrashPointSet();

    // For tests: told of each step before it is written (on the writer's thread), and asked
    // before each file is written whether that write fails as a disk would (an errno, or 0).
    struct Hooks {
        std::function<void(const std::vector<SaveChange>&)> onStep;
        std::function<int(const std::filesystem::path&)> failWrite;
    };
    static void SetHooks(Hooks hooks);

private:
    std::optional<SaveFailure> CommitOne(const SaveChange& change);
    std::optional<SaveFailure> CommitMany(const std::vector<SaveChange>& changes);

    std::filesystem::path dir_;
    Hooks hooks_;               // of the step being written
    bool lateRenames_ = false;  // a step's journal is in place but not all its files were renamed
};
