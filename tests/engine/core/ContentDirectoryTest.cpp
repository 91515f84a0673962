/*
 * Checks how the folder of built-in content is chosen: which paths are candidates, which candidate
 * wins, and what is said when none fits. Candidates are compared purely as paths, while the lookup
 * runs on real folders under a temporary directory. A lookup result carries both the folder found
 * and the folders tried, and the message is built from that result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/ContentDirectory.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(ContentDirectoryTest, CandidatesAreTheOverrideAloneOrTheInstalledThenTheBuildTreeFolder) {
    struct Case {
        fs::path override, exeDir;
        std::vector<fs::path> expected;
    } cases[] = {
        {"", "/usr/bin", {"/usr/share/foodstall", "/usr/bin/content"}},
        {"", "/opt/game/bin/", {"/opt/game/share/foodstall", "/opt/game/bin/content"}},
        {"",
         "/home/me/src/build/debug",
         {"/home/me/src/build/share/foodstall", "/home/me/src/build/debug/content"}},
        {"/srv/content", "/usr/bin", {"/srv/content"}},
        {"", "", {}},
    };
    // The trailing slash of "/opt/game/bin/" must not count as a level of its own: the share
    // folder still lands under /opt/game.
    for (const Case& c : cases)
        EXPECT_EQ(ContentDirectory::Candidates(c.override, c.exeDir), c.expected) << c.exeDir;
}

TEST(ContentDirectoryTest, FindTakesTheFirstFolderWithPackagesAndResources) {
    TempDir tmp;
    fs::path half = tmp.path() / "half", whole = tmp.path() / "whole", later = tmp.path() / "later";
    fs::create_directories(half / "packages");  // no resources/: not content
    for (const fs::path& dir : {whole, later}) {
        fs::create_directories(dir / "packages");
        fs::create_directories(dir / "resources");
    }
    auto lookup = ContentDirectory::Find({tmp.path() / "missing", half, whole, later});
    ASSERT_TRUE(lookup.found);
    EXPECT_EQ(*lookup.found, whole);
    // All four are listed although the third already matched.
    EXPECT_EQ(lookup.tried.size(), 4u);
    EXPECT_FALSE(ContentDirectory::Find({half, tmp.path() / "missing"}).found);
}

TEST(ContentDirectoryTest, NotFoundNamesEveryFolderTriedOnOneLine) {
    auto message = ContentDirectory::NotFoundMessage(ContentDirectory::Find({"/nowhere/a", "/nowhere/b"}));
    EXPECT_EQ(message,
              "no built-in content found in /nowhere/a or /nowhere/b (each needs packages/ and resources/; "
              "use --content-dir DIR)");
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
