/*
 * Checks that saved values outlive the object that wrote them and that loads and saves follow
 * whichever data directory is active. One object writes inside a temporary directory and a second
 * one reads the values back; another test switches directories under a living object. A
 * ScopedDataDirectory has to be in place before the loads and saves that depend on it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/GameTestUtil.h"
#include "game/core/PlayerPrefabSaveUtility.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(PlayerPrefabSaveUtility, ValuesPersistInTheDataDirectory) {
    TempDir dir;
    ScopedDataDirectory data(dir.path());
    LogCapture log;
    {
        PlayerPrefabSaveUtility prefs;
        EXPECT_EQ(prefs.LoadInt("level"), 0.0f);  // missing keys read as 0, with no warning
        EXPECT_FALSE(prefs.LoadBool("sound"));
        EXPECT_TRUE(log.lines.empty());
        prefs.SaveInt("level", 7);
        prefs.SaveFloat("volume", 0.25f);
        prefs.SaveBool("sound", true);
        prefs.SaveBool("music", false);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / PlayerPrefabSaveUtility::PrefsFile));

    PlayerPrefabSaveUtility reopened;
    EXPECT_EQ(reopened.LoadInt("level"), 7.0f);
    EXPECT_EQ(reopened.LoadFloat("volume"), 0.25f);
    EXPECT_TRUE(reopened.LoadBool("sound"));
    EXPECT_FALSE(reopened.LoadBool("music"));
    EXPECT_EQ(reopened.LoadInt("sound"), 1.0f);  // booleans are integers
    // A key read as another kind than it was stored as reads as 0.
    EXPECT_EQ(reopened.LoadFloat("level"), 0.0f);
    EXPECT_EQ(reopened.LoadInt("volume"), 0.0f);
}

TEST(PlayerPrefabSaveUtility, FollowsTheDataDirectory) {
    TempDir a, b;
    PlayerPrefabSaveUtility prefs;
    {
        ScopedDataDirectory data(a.path());
        prefs.SaveInt("n", 1);
    }
    ScopedDataDirectory data(b.path());
    // The same object saved 1 under directory a, so reading 0 shows that no value is carried over
    // in memory.
    EXPECT_EQ(prefs.LoadInt("n"), 0.0f);
}

}  // namespace
