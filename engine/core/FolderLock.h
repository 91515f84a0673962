#pragma once
// One running game per data folder: an advisory lock on "<folder>/.lock", held for the whole run
// and let go by the system when the process ends, however it ends. A platform without file locks
// builds its own Acquire (FolderLock.cpp is the one for POSIX) that always succeeds.
#include <filesystem>
#include <memory>
#include <string>

class FolderLock {
public:
    virtual ~FolderLock() = default;

    // The lock, or null with the reason in error (another copy of the game holds it: its
    // process id is named when known).
    static std::unique_ptr<FolderLock> Acquire(const std::filesystem::path& folder, std::string& error);
    static constexpr const char* kFileName = ".lock";
};
