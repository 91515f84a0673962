/*
 * Wraps a C file handle and undoes the exclusive-or on each block it reads. A failed open leaves
 * the handle null, after which reads return 0 and Failed() is true.
 */
#include "boot/BundleStream.h"

namespace {

const char* ModeString(FileMode mode, FileAccess access) {
    switch (mode) {
        case FileMode::Append:
            return "ab";
        case FileMode::Create:
        case FileMode::CreateNew:
        case FileMode::Truncate:
            // Read access gives "rb" here too, which neither creates nor empties a file.
            return access == FileAccess::Read ? "rb" : "w+b";
        case FileMode::Open:
        case FileMode::OpenOrCreate:
            break;
    }
    return access == FileAccess::Read ? "rb" : "r+b";
}

}  // namespace

BundleStream::BundleStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare) {
    file_ = std::fopen(path.c_str(), ModeString(mode, access));
    if (!file_ && mode == FileMode::OpenOrCreate && access != FileAccess::Read)
        file_ = std::fopen(path.c_str(), "w+b");
    // Must come before the first read. The buffer is a member, so it is still there when the
    // destructor closes the file.
    if (file_) std::setvbuf(file_, buffer_, _IOFBF, sizeof(buffer_));
}

BundleStream::BundleStream(const std::filesystem::path& path, FileMode mode)
    : BundleStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite,
                   FileShare::Read) {}

BundleStream::~BundleStream() {
    if (file_) std::fclose(file_);
}

std::size_t BundleStream::Read(uint8_t* buffer, std::size_t offset, std::size_t count) {
    if (!file_ || !buffer || count == 0) return 0;
    std::size_t n = std::fread(buffer + offset, 1, count, file_);
    // A short count at the end of the file is no failure; only a read error is.
    if (n < count && std::ferror(file_)) failed_ = true;
    // The key does not depend on the position, so blocks of any size and offset unscramble alike.
    for (std::size_t i = 0; i < n; ++i) buffer[offset + i] ^= KEY;
    return n;
}
