#include "engine/render/FontLookup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>

#include "engine/core/Log.h"

namespace {

// The fonts the page's data holds (cmake/Web.cmake puts them there).
struct ShippedFont {
    const char* family;
    const char* path;
    int faceIndex;
};
constexpr ShippedFont kShipped[] = {
    {"WenQuanYi Micro Hei", "/fonts/wqy-microhei.ttc", 0},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

namespace FontLookup {

std::optional<FontFile> Find(const std::string& family) {
    for (const ShippedFont& f : kShipped) {
        if (Lower(f.family) != Lower(family)) continue;
        std::error_code ec;
        if (std::filesystem::is_regular_file(f.path, ec)) return FontFile{f.path, f.faceIndex};
        Log::Error("Font '{0}' is missing from the page's data ({1}); texts stay empty", family, f.path);
        return std::nullopt;
    }
    Log::Error("Font '{0}' is not shipped with the page; texts stay empty", family);
    return std::nullopt;
}

}  // namespace FontLookup
