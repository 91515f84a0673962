// The browser has no system fonts to ask: the font files in the given folders are opened with
// FreeType and a face whose family has the asked name is taken.
#include "engine/render/FontLookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool IsFontFile(const fs::path& p) {
    std::string ext = Lower(p.extension().string());
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".otc";
}

// The face of that family in the file (a collection holds several), if any.
std::optional<int> FaceOf(FT_Library library, const fs::path& file, const std::string& family) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return std::nullopt;
    long faces = face->num_faces;
    FT_Done_Face(face);
    for (long i = 0; i < faces; ++i) {
        if (FT_New_Face(library, file.c_str(), i, &face) != 0) continue;
        bool match = face->family_name && Lower(face->family_name) == Lower(family);
        FT_Done_Face(face);
        if (match) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace

namespace FontLookup {

std::optional<FontFile> Find(const std::string& family, const std::vector<std::string>& folders) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::Error("Font '{0}' not found: FreeType cannot start", family);
        return std::nullopt;
    }
    std::optional<FontFile> found;
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file(ec) && IsFontFile(e.path())) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            if (std::optional<int> face = FaceOf(library, file, family)) {
                found = FontFile{file.string(), *face};
                break;
            }
        if (found) break;
    }
    FT_Done_FreeType(library);
    if (!found) Log::Error("Font '{0}' is not among the page's fonts; texts stay empty", family);
    return found;
}

}  // namespace FontLookup
