#pragma once
// Finds the file of a font family: through fontconfig on the desktop (the system's fonts and the
// given folders); in the browser, where there are no system fonts, among the fonts in the given
// folders (the game's content ships its font there).
#include <optional>
#include <string>
#include <vector>

struct FontFile {
    std::string path;
    int faceIndex = 0;  // the face inside a collection (.ttc)
};

namespace FontLookup {

// Only a face of that very family counts; nothing (after one error line) when there is none.
std::optional<FontFile> Find(const std::string& family, const std::vector<std::string>& folders);

}  // namespace FontLookup
