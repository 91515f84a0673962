// The game started for real on a data folder: a second copy on the same folder and a folder
// that cannot hold saves are refused with exit status 1 and a message naming the folder, and
// --summary reads the saves without changing a byte of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/FolderLock.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using Outcome = process::Result;

Outcome Foodstall(const std::string& args) {
    return process::Shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(FOODSTALL_BINARY) + " " +
                          args);
}

std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(DataFolderRunTest, ASecondCopyOnTheSameFolderRefusesToStart) {
    TempDir dir;
    std::string error;
    auto running = FolderLock::Acquire(dir.path(), error);  // the first copy
    ASSERT_NE(running, nullptr) << error;
    Outcome second = Foodstall("--headless --frames 3 --data-dir " + dir.path().string());
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("the data folder " + dir.path().string() + " is in use by another running copy"),
              std::string::npos)
        << second.output;
    EXPECT_FALSE(fs::exists(dir.path() / "gameData_v5.json"));
    running.reset();
    Outcome alone = Foodstall("--headless --frames 3 --data-dir " + dir.path().string());
    EXPECT_EQ(alone.status, 0) << alone.output;
}

TEST(DataFolderRunTest, AFolderThatCannotHoldSavesEndsTheRunWithStatusOne) {
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    for (const fs::path& folder : {dir.path() / "file", dir.path() / "file" / "saves"}) {
        Outcome run = Foodstall("--headless --frames 3 --data-dir " + folder.string());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("foodstall: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(folder.string()), std::string::npos) << run.output;
    }
}

TEST(DataFolderRunTest, TheSummaryOnlyReads) {
    TempDir dir;
    // An interrupted settlement and an advert count of another day: a start would roll the one
    // back and reset the other, and save both.
    std::ofstream(dir.path() / "gameData_v5.json")
        << R"({"playerGold": 500, "goldBeforeSettlement": 300, "remainingRounds": 0, "isInSettlement": true,
               "currentLevel": 2, "lastAdWatchDate": "19990101", "todayAdWatchCount": 5, "isFirstLoadLevel": false})";
    std::ofstream(dir.path() / "foodInstanceData_v5.json") << "{broken";
    auto before = Contents(dir.path());
    Outcome run = Foodstall("--summary --data-dir " + dir.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("level 2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("gold 300"), std::string::npos) << run.output;  // as the game would resume
    EXPECT_NE(run.output.find("foodInstanceData_v5.json"), std::string::npos) << run.output;
    EXPECT_EQ(Contents(dir.path()), before);
}

}  // namespace
