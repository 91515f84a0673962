/*
 * Checks names and relative paths by their text alone, without looking at the disk.
 */
#include "engine/package/PackageFiles.h"

namespace PackageFiles {

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsSafeEntryPath(std::string_view path) {
    if (path.empty() || path.size() > 512 || path.front() == '/') return false;
    std::size_t start = 0;
    // The <= gives one more round after a trailing slash: "a/" ends with an empty part at position
    // 2 and is refused, just like "a//b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from being negative and passing
        // for control characters.
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace PackageFiles
