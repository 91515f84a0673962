#pragma once
// Whole-file reads, and writes that leave either the old file or the new one (temporary file,
// flush, rename), for saves, caches and downloads alike.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Files {

// The whole file in one read (byte-wise iteration is slow for the music files).
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path);
std::optional<std::string> ReadText(const std::filesystem::path& path);
// Writes through a temporary file beside path (see TemporaryPathFor) and renames it over path;
// false with the reason in error (a full disk, a folder that cannot be made) and nothing left
// behind. errorNumber, if given, gets the errno of the failure.
bool WriteAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                     std::string& error, int* errorNumber = nullptr);
inline bool WriteAtomically(const std::filesystem::path& path, std::string_view text, std::string& error,
                            int* errorNumber = nullptr) {
    return WriteAtomically(path, text.data(), text.size(), error, errorNumber);
}

// "<path>.<process id>-<counter>.tmp": two writers of one file, in one process or two, never
// share a temporary file.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);
bool IsTemporaryName(const std::string& fileName);

// Makes the folder if needed and proves that files can be written in it; false with the reason
// in error (it is a file, read-only, or cannot be made).
bool CheckWritableFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace Files
