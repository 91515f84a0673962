#pragma once
// Finds the file of a font family: through fontconfig on the desktop; in the browser among the
// fonts shipped in the page's data.
#include <optional>
#include <string>

struct FontFile {
    std::string path;
    int faceIndex = 0;  // the face inside a collection (.ttc)
};

namespace FontLookup {

// Only a face of that very family counts; nothing (after one error line) when there is none.
std::optional<FontFile> Find(const std::string& family);

}  // namespace FontLookup
