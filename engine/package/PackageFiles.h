#pragma once
// File helpers of the package manager: names from manifests and bundles are checked before they
// touch the disk, and every file is written whole or not at all (temporary file, flush, rename).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PackageFiles {

// A plain file name of a package (bundle, manifest, version file): letters, digits, '.', '_' and
// '-', not starting with a dot, at most 128 characters. Anything else could leave the folder.
bool IsSafeFileName(std::string_view name);
// A relative path inside a bundle ("sprites/ui/btn.png"): no absolute path, no "." or ".."
// component, no backslash or control character, at most 512 characters.
bool IsSafeEntryPath(std::string_view path);

// The whole file in one read (byte-wise iteration is slow for the music files).
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path);
std::optional<std::string> ReadText(const std::filesystem::path& path);
// Writes through "<path>.tmp" and renames it over path; false with the reason in error (a full
// disk, a folder that cannot be made) and nothing left behind.
bool WriteAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                     std::string& error);
inline bool WriteAtomically(const std::filesystem::path& path, std::string_view text, std::string& error) {
    return WriteAtomically(path, text.data(), text.size(), error);
}

}  // namespace PackageFiles
