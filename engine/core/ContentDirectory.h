#pragma once
// Where the game's built-in content (packages/ and resources/) is. An installed game keeps it in
// share/foodstall beside the bin/ folder of its executable, a build tree in content/ beside the
// executable; --content-dir or $FOODSTALL_CONTENT_DIR replaces both. Every place that needs the
// content asks Find(), so a platform with another layout changes only Candidates().
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ContentDirectory {

struct Lookup {
    std::optional<std::filesystem::path> found;  // the first folder of `tried` that holds content
    std::vector<std::filesystem::path> tried;
};

// The folders to look in, in order: the override alone when there is one, else
// <exe dir>/../share/foodstall and then <exe dir>/content.
std::vector<std::filesystem::path> Candidates(const std::filesystem::path& override,
                                              const std::filesystem::path& executableDir);
// A content folder has both packages/ and resources/.
bool HoldsContent(const std::filesystem::path& dir);
Lookup Find(const std::vector<std::filesystem::path>& candidates);
// The lookup for this process: SetOverride, else $FOODSTALL_CONTENT_DIR, else beside the executable.
Lookup Find();

// The --content-dir option; empty goes back to $FOODSTALL_CONTENT_DIR and the executable.
void SetOverride(const std::filesystem::path& dir);
// The folder of the running executable, or empty when it cannot be told.
std::filesystem::path ExecutableDirectory();
// One line for the player when nothing was found.
std::string NotFoundMessage(const Lookup& lookup);

}  // namespace ContentDirectory
