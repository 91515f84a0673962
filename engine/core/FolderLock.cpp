/*
 * Takes an exclusive flock on a file in the data folder and hands back an object whose lifetime is
 * the lock's. The file also carries the holder's process id, which an attempt that finds the lock
 * taken reads for its message.
 */
#include "engine/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>


namespace fs = std::filesystem;

namespace {

// Owns a descriptor that is already locked, and closes it exactly once.
class FlockFolderLock final : public FolderLock {
public:
    explicit FlockFolderLock(int fd) : fd_(fd) {}
    ~FlockFolderLock() override { ::close(fd_); }  // closing lets go of the lock

private:
    int fd_;
};

}  // namespace

std::unique_ptr<FolderLock> FolderLock::Acquire(const fs::path& folder, std::string& error) {
    const fs::path path = folder / kFileName;
    // No O_TRUNC, since the file may hold the id of a running holder. O_CLOEXEC matters because a
    // child program that inherited the descriptor would keep the lock alive.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as pread and close may change errno.
        int code = errno;
        char holder[32] = {};
        ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
        ::close(fd);
        if (code == EWOULDBLOCK) {
            std::string pid = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : "";
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
            error = "the data folder " + folder.string() + " is in use by another running copy of the game" +
                    (pid.empty() ? "" : " (process " + pid + ")");
        } else {
            error = "cannot lock " + path.string() + ": " + std::strerror(code);
        }
        return nullptr;
    }
    // Who holds it, for the message a second copy shows; the lock works without it.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or writing 99 over 12345 would leave the digits 45 on a second line.
    bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    (void)named;
    return std::make_unique<FlockFolderLock>(fd);
}
