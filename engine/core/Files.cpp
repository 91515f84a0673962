/*
 * Writes go to a uniquely named file beside the target, are pushed to disk and are then renamed
 * over it, so a failure on the way leaves the old contents in place. The temporary names follow
 * one pattern, which can be recognised again later and which the folder check also uses for its
 * probe. Failures come back as a result with a message, since the filesystem calls that touch the
 * disk take an error_code instead of throwing.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/PersistentData.h"

namespace fs = std::filesystem;

namespace Files {

fs::path TemporaryPathFor(const fs::path& path) {
    // Atomic, so threads asking at the same moment still get different numbers. In process 123 the
    // first name for save.json is save.json.123-1.tmp.
    static std::atomic<uint64_t> counter{0};
    fs::path tmp = path;
    std::string suffix = ".";
    suffix += std::to_string(::getpid());
    suffix += '-';
    suffix += std::to_string(++counter);
    suffix += ".tmp";
    tmp += suffix;
    return tmp;
}

// Scans backwards from the suffix. In save.json.123-4.tmp, i starts at 15, passes the 4 and the
// dash to 13, then passes 123 to 10, where the dot before it completes the match.
bool IsTemporaryName(const std::string& name) {
    // <anything>.<digits>-<digits>.tmp
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::size_t end = name.size() - suffix.size();
    std::size_t i = end;
    // Moves at back over a run of digits and tells whether there was at least one.
    auto digitsBefore = [&](std::size_t& at) {
        std::size_t start = at;
        while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
        return at < start;
    };
    if (!digitsBefore(i) || i == 0 || name[i - 1] != '-') return false;
    --i;
    if (!digitsBefore(i) || i == 0 || name[i - 1] != '.') return false;
    // Something must stand before the dot: .123-4.tmp stops with i at 1 and is refused.
    return i > 1;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
    // Opening at the end makes tellg report the size, so the buffer is allocated once.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file skips the read and gives an empty vector, not nullopt. A file that shrank
    // since it was measured fails here.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadText(const fs::path& path) {
    auto bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool WriteAtomically(const fs::path& path, const void* data, std::size_t size, std::string& error,
                     int* errorNumber) {
    int unused = 0;
    int& err = errorNumber ? *errorNumber : unused;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        err = ec.value();
        error = "cannot make folder " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    // In the same folder as the target, because a rename cannot cross filesystems.
    fs::path tmp = TemporaryPathFor(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
        error = "cannot write " + tmp.string() + ": " + std::strerror(err);
        return false;
    }
    const auto* p = static_cast<const char*>(data);
    std::size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A signal may interrupt the write before any byte went out, so it is tried again. A short
        // write just moves p on.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Kept now, because close may overwrite errno. An error from close counts only if nothing
    // failed earlier.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        err = savedErrno ? savedErrno : EIO;
        error = "cannot write " + tmp.string() + ": " + std::strerror(err);
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        // Read before the cleanup below, which reuses ec.
        err = ec.value();
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    PersistentData::Flush();
    return true;
}

bool CheckWritableFolder(const fs::path& folder, std::string& error) {
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
        error = "the data folder " + folder.string() + " is not a folder";
        return false;
    }
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    const fs::path probe = TemporaryPathFor(folder / "write-check");
    // O_EXCL makes the probe fail rather than open a file that already exists.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write in the data folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = ::write(fd, "x", 1) == 1;
    // Saved before close and unlink can change errno.
    int code = ok ? 0 : errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!ok) {
        error = "cannot write in the data folder " + folder.string() + ": " + std::strerror(code ? code : EIO);
        return false;
    }
    return true;
}

}  // namespace Files
