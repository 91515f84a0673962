/*
 * Finds the content folder in two stages: Candidates lists the places in order of preference, and
 * Find takes the first one that passes HoldsContent. The list that was tried travels with the
 * result, so NotFoundMessage can name the places after a failure.
 */
#include "engine/core/ContentDirectory.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace ContentDirectory {
namespace {

fs::path& overrideSlot() {
    static fs::path p;
    return p;
}

}  // namespace

// For /opt/game/bin the places are /opt/game/share/foodstall and then /opt/game/bin/content.
std::vector<fs::path> Candidates(const fs::path& override, const fs::path& executableDir) {
    // An override stands alone, so a mistyped one ends in an error instead of quietly loading
    // other content.
    if (!override.empty()) return {override};
    if (executableDir.empty()) return {};
    // lexically_normal keeps the folders readable in the message without touching the disk.
    return {(executableDir / ".." / "share" / "foodstall").lexically_normal(),
            (executableDir / "content").lexically_normal()};
}

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    return fs::is_directory(dir / "packages", ec) && fs::is_directory(dir / "resources", ec);
}

Lookup Find(const std::vector<fs::path>& candidates) {
    Lookup lookup;
    lookup.tried = candidates;
    for (const fs::path& dir : candidates)
        if (HoldsContent(dir)) {
            lookup.found = dir;
            break;
        }
    return lookup;
}

Lookup Find() {
    fs::path override = overrideSlot();
    // A variable that is set but empty counts as unset.
    if (override.empty())
        if (const char* env = std::getenv("FOODSTALL_CONTENT_DIR"); env && *env) override = env;
    return Find(Candidates(override, ExecutableDirectory()));
}

void SetOverride(const fs::path& dir) {
    overrideSlot() = dir;
}

fs::path ExecutableDirectory() {
    std::error_code ec;
    // Linux keeps a link to the running program here; where it cannot be read, the result is an
    // empty path.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::string NotFoundMessage(const Lookup& lookup) {
    if (lookup.tried.empty())
        return "no built-in content found: the executable's folder cannot be told (use --content-dir DIR)";
    std::string line = "no built-in content found in ";
    for (std::size_t i = 0; i < lookup.tried.size(); ++i) {
        // Three folders read "a, b or c", and two read "a or b".
        if (i) line += i + 1 == lookup.tried.size() ? " or " : ", ";
        line += lookup.tried[i].string();
    }
    return line + " (each needs packages/ and resources/; use --content-dir DIR)";
}

}  // namespace ContentDirectory
