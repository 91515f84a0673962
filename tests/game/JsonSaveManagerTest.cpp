/*
 * Drives JsonSaveManager against a real temporary directory and checks both the files on the disk
 * and the log lines. Each test gets its own data directory and log capture from the fixture, saves
 * or hand-writes a file, then loads it back and compares. Failures are provoked by SaveFolder
 * hooks, by a regular file standing where the folder should be, by text that is not UTF-8 and by
 * killing a child process in mid-save. In these failure cases the earlier file has to stay as it
 * was, byte for byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/SaveFolder.h"
#include "game/GameTestUtil.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodItem.h"
#include "game/core/FileName.h"
#include "game/core/JsonSaveManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 form of U+FEFF. Saved files begin with it; loading accepts it but does not require it.
const std::string kBom = "\xEF\xBB\xBF";

// Binary mode and stream-buffer iterators keep each byte, whitespace and byte order mark included,
// so results can be compared exactly. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes without the save manager, so the test decides whether a byte order mark is
// there. An existing file is truncated.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Two instances of one item under ids 1 and 12, the second with merge level 2, so a load that
// mixes up keys or drops instance fields does not compare equal. NextInstanceId is 13, one above
// the highest id used.
FoodInstanceDic SampleDic() {
    FoodItem cake;
    cake.itemId = 45;
    cake.itemName = "草莓蛋糕";
    cake.itemDesc = "草莓和牛奶做成的蛋糕，每天赚16金币。";
    cake.rarityLV = 3;
    cake.baseOut = 16;
    cake.selfDestroyOut = "(2,6)";
    cake.isOtherFoodEffect = true;
    cake.AddEffect = 4;
    cake.MaxEffectCount = 2;
    cake.inBag = true;
    FoodInstanceDic dic;
    dic.InstanceDict[1] = FoodInstance(cake, 1);
    dic.InstanceDict[12] = FoodInstance(cake, 12);
    dic.InstanceDict[12].mergeLevel = 2;
    dic.NextInstanceId = 13;
    return dic;
}

class JsonSaveManagerTest : public ::testing::Test {
  protected:
    fs::path PathOf(const std::string& name) const { return dir.path() / name; }
    TempDir dir;
    // Declared between dir and log because members are destroyed in reverse: log goes first, then
    // this guard shuts the save manager down, and dir outlives the saves that go into it.
    ScopedDataDirectory data{dir.path()};
    LogCapture log;
};

TEST_F(JsonSaveManagerTest, RoundTripKeepsChineseTextUnescapedBehindAByteOrderMark) {
    const FoodInstanceDic saved = SampleDic();
    ASSERT_TRUE(JsonSaveManager::SaveData(saved, FileName::FoodInstanceData));
    EXPECT_TRUE(log.lines.empty());  // no line on success

    std::string text = ReadFile(PathOf("foodInstanceData_v5.json"));
    EXPECT_EQ(text.substr(0, 3), kBom);
    EXPECT_NE(text.find("\"itemName\": \"草莓蛋糕\""), std::string::npos) << text;  // indented, unescaped
    EXPECT_EQ(text.find("\\u"), std::string::npos);
    EXPECT_NE(text.find("\n  \"NextInstanceId\": 13"), std::string::npos);

    std::optional<FoodInstanceDic> loaded =
        JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, saved);
    EXPECT_TRUE(log.Has(LogLevel::Info, "读取数据成功：" + PathOf("foodInstanceData_v5.json").string()));
}

TEST_F(JsonSaveManagerTest, ReadsFilesWithAndWithoutTheByteOrderMark) {
    for (const std::string& prefix : {kBom, std::string()}) {
        WriteFile(PathOf("a.json"), prefix + "{\"itemName\": \"奶茶\", \"baseOut\": 14}");
        std::optional<FoodItem> item = JsonSaveManager::LoadData<FoodItem>("a.json");
        ASSERT_TRUE(item.has_value()) << prefix.size();
        EXPECT_EQ(item->itemName, "奶茶");
        EXPECT_EQ(item->baseOut, 14);
    }
}

TEST_F(JsonSaveManagerTest, MissingMembersKeepTheInitialValues) {
    // Here cost is null and keeps its initial 0, mergeLevel and NextInstanceId are absent and stay
    // at 1, and the member Unknown is ignored rather than refused.
    WriteFile(PathOf("i.json"),
              R"({"InstanceDict": {"3": {"instanceId": 3, "itemName": "苹果", "cost": null}},
                                    "Unknown": [1, 2]})");
    std::optional<FoodInstanceDic> dic = JsonSaveManager::LoadData<FoodInstanceDic>("i.json");
    ASSERT_TRUE(dic.has_value());
    EXPECT_EQ(dic->NextInstanceId, 1);
    ASSERT_EQ(dic->InstanceDict.count(3), 1u);
    const FoodInstance& apple = dic->InstanceDict.at(3);
    EXPECT_EQ(apple.itemName, "苹果");
    EXPECT_EQ(apple.mergeLevel, 1);
    EXPECT_EQ(apple.cost, 0);
    EXPECT_FALSE(apple.inBag);
}

TEST_F(JsonSaveManagerTest, MissingFileWarnsWithItsFullPath) {
    EXPECT_FALSE(JsonSaveManager::LoadData<FoodInstanceDic>(FileName::GameData).has_value());
    EXPECT_EQ(log.lines,
              (std::vector<std::pair<LogLevel, std::string>>{
                  {LogLevel::Warning, "文件不存在：" + (dir.path() / "gameData_v5.json").string()}}));
}

TEST_F(JsonSaveManagerTest, MissingDirectoriesAreCreated) {
    // Takes over from the fixture's directory. Neither a/b nor c exists yet, so one save has to
    // create the data directory as well as the folder inside the file name. On destruction this
    // guard goes back to the default directory, not to the fixture's.
    ScopedDataDirectory deeper(dir.path() / "a" / "b");
    ASSERT_TRUE(JsonSaveManager::SaveData(SampleDic(), "c/d.json"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "a" / "b" / "c" / "d.json"));
    EXPECT_TRUE(JsonSaveManager::LoadData<FoodInstanceDic>("c/d.json").has_value());
}

TEST_F(JsonSaveManagerTest, EmptyNamesAndNullDataAreRefused) {
    FoodItem item;
    EXPECT_FALSE(JsonSaveManager::SaveData(item, ""));
    EXPECT_FALSE(JsonSaveManager::SaveData(static_cast<const FoodItem*>(nullptr), "x.json"));
    EXPECT_FALSE(JsonSaveManager::LoadData<FoodItem>("").has_value());
    EXPECT_FALSE(JsonSaveManager::DeleteSaveFile(""));
    // Comparing the whole list pins the order too: one line for each refused call, with the null
    // pointer reported differently from an empty name.
    EXPECT_EQ(log.lines,
              (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Error, "文件名不能为空"},
                                                             {LogLevel::Error, "要保存的数据不能为空"},
                                                             {LogLevel::Error, "文件名不能为空"},
                                                             {LogLevel::Error, "文件名不能为空"}}));
    EXPECT_FALSE(fs::exists(PathOf("x.json")));
    EXPECT_TRUE(JsonSaveManager::SaveData(&item, "x.json"));
}

// Temporary files of ours left in the folder.
std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
    return names;
}

TEST_F(JsonSaveManagerTest, SaveReplacesTheWholeFile) {
    ASSERT_TRUE(JsonSaveManager::SaveData(SampleDic(), "d.json"));
    ASSERT_TRUE(JsonSaveManager::SaveData(FoodInstanceDic{}, "d.json"));
    // LoadData returns an optional, so a failed load compares unequal here instead of being
    // dereferenced.
    EXPECT_EQ(JsonSaveManager::LoadData<FoodInstanceDic>("d.json"), FoodInstanceDic{});
    // The exact text shows that the shorter save left no tail of the longer one behind.
    EXPECT_EQ(ReadFile(PathOf("d.json")), kBom + "{\n  \"InstanceDict\": {},\n  \"NextInstanceId\": 1\n}");
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST_F(JsonSaveManagerTest, FailedSaveLeavesTheOldFileIntact) {
    ASSERT_TRUE(JsonSaveManager::SaveData(SampleDic(), FileName::FoodInstanceData));
    const std::string before = ReadFile(PathOf(FileName::FoodInstanceData));

    SaveFolder::Hooks hooks;
    // The returned EIO is what makes the save fail. Clearing the hooks below gives the disk back,
    // which the later Flush relies on.
    hooks.failWrite = [](const fs::path&) { return EIO; };
    SaveFolder::SetHooks(hooks);
    EXPECT_FALSE(JsonSaveManager::SaveData(FoodInstanceDic{}, FileName::FoodInstanceData));
    SaveFolder::SetHooks({});

    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "数据保存失败：cannot write "));
    EXPECT_EQ(ReadFile(PathOf(FileName::FoodInstanceData)), before);
    EXPECT_TRUE(Leftovers(dir.path()).empty());
    // The save is kept and goes through once the disk takes it again.
    EXPECT_TRUE(JsonSaveManager::Flush());
    EXPECT_EQ(JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData), FoodInstanceDic{});
}

TEST_F(JsonSaveManagerTest, ADataFolderThatIsAFileFailsTheSave) {
    TempDir other;
    const fs::path notAFolder = other.path() / "saves";
    WriteFile(notAFolder, "x");
    // Hides the fixture's member of the same name and points the manager at a regular file, where
    // no directory can be created.
    ScopedDataDirectory data(notAFolder);
    EXPECT_FALSE(JsonSaveManager::SaveData(SampleDic(), "d.json"));
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "数据保存失败："));
    EXPECT_EQ(ReadFile(notAFolder), "x");
    // Runs while the unusable path is still the data directory. The guard's destructor calls
    // Shutdown again, so it has to stand being repeated.
    JsonSaveManager::Shutdown();
}

TEST_F(JsonSaveManagerTest, InvalidTextIsRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(JsonSaveManager::SaveData(SampleDic(), "d.json"));
    const std::string before = ReadFile(PathOf("d.json"));
    FoodItem broken;
    broken.itemName = "\xFF\xFE";  // not UTF-8
    EXPECT_FALSE(JsonSaveManager::SaveData(broken, "d.json"));
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "数据保存失败："));
    EXPECT_EQ(ReadFile(PathOf("d.json")), before);
}

using JsonSaveManagerDeathTest = JsonSaveManagerTest;

// A process that dies between writing the new text and replacing the file leaves the old file
// in place, and it still loads.
TEST_F(JsonSaveManagerDeathTest, CrashBeforeTheRenameKeepsTheOldSave) {
    const FoodInstanceDic old = SampleDic();
    ASSERT_TRUE(JsonSaveManager::SaveData(old, FileName::FoodInstanceData));
    const std::string before = ReadFile(PathOf(FileName::FoodInstanceData));

    // No writer thread may exist when the test forks.
    JsonSaveManager::SetThreadedWriter(false);
    // The statement runs in a child process, so the environment variable and the reset step count
    // do not reach the parent. Only death by SIGKILL passes: if the save returned, _exit(0) would
    // end the child normally and fail the test. _exit also skips exit handlers, which the child
    // shares with the parent's test program.
    EXPECT_EXIT(
        {
            setenv("FOODSTALL_CRASH_AT_SAVE", "1", 1);
            SaveFolder::ResetStepCount();
            JsonSaveManager::SaveData(FoodInstanceDic{}, FileName::FoodInstanceData);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    JsonSaveManager::SetThreadedWriter(true);

    // The one .tmp file proves that the child got as far as writing, so the unchanged save below
    // is not just the result of dying too early.
    EXPECT_EQ(Leftovers(dir.path()).size(), 1u);  // it did write
    EXPECT_EQ(ReadFile(PathOf(FileName::FoodInstanceData)), before);
    EXPECT_EQ(JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData), old);
    // The next save goes through; the leftover is cleared when the folder is opened again.
    EXPECT_TRUE(JsonSaveManager::SaveData(FoodInstanceDic{}, FileName::FoodInstanceData));
    EXPECT_EQ(JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData), FoodInstanceDic{});
}

TEST_F(JsonSaveManagerTest, DeleteSaveFile) {
    ASSERT_TRUE(JsonSaveManager::SaveData(SampleDic(), FileName::FoodData));
    const std::string path = PathOf("foodData_v5.json").string();
    EXPECT_TRUE(JsonSaveManager::DeleteSaveFile(FileName::FoodData));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(JsonSaveManager::DeleteSaveFile(FileName::FoodData));
    // The save at the start adds no line, so the successful delete and the refused second one make
    // up the whole log.
    EXPECT_EQ(log.lines, (std::vector<std::pair<LogLevel, std::string>>{
                             {LogLevel::Info, "文件删除成功：" + path},
                             {LogLevel::Warning, "要删除的文件不存在：" + path}}));
}

}  // namespace
