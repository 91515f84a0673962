// Damaged save files, each damage on each of the four files: what is loaded, what is moved aside
// and what the player is told, with a good backup beside the file and without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTestUtil.h"
#include "engine/core/Platform.h"
#include "game/board/FoodImpactDic.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodMergeDic.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The three bytes of a UTF-8 byte-order mark. The backup and the cut-off text are written with it
// in front, so a good load here also shows that the mark is skipped before parsing.
const std::string kBom = "\xEF\xBB\xBF";

// Binary mode keeps the bytes as they are, since results are compared byte for byte. A missing
// file also reads as an empty string, so the test checks that a file exists before comparing its
// content.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The temporary stream closes at the end of the statement, so the bytes are written out before the
// next step loads the file.
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A save file, a good record of it and how the game reads it (as JSON, to compare).
struct SaveFile {
    const char* name;
    Json good;
    std::function<std::optional<Json>()> load;
};

// Hides the record type behind a JSON result, so four different types fit in one table. The
// function keeps only the pointer to the name, which must outlive it.
template <class T>
std::function<std::optional<Json>()> Loader(const char* name) {
    return [name]() -> std::optional<Json> {
        if (auto v = JsonSaveManager::LoadData<T>(name)) return Json(*v);
        return std::nullopt;
    };
}

// The position in this list is the first test parameter. Each record must hold at least one
// integer and one string, because the damages overwrite the first of each without checking that it
// was found.
std::vector<SaveFile> Files() {
    return {
        {FileName::GameData,
         Json::parse(R"({"luckStar": 2, "playerGold": 150, "currentLevel": 3, "remainingRounds": 2,
                         "lastAdWatchDate": "20240102"})"),
         Loader<GameData>(FileName::GameData)},
        {FileName::FoodInstanceData,
         Json::parse(R"({"InstanceDict": {"4": {"instanceId": 4, "templateId": 2, "itemName": "奶茶", "baseOut": 3,
                                                 "inBag": true}}, "NextInstanceId": 5})"),
         Loader<FoodInstanceDic>(FileName::FoodInstanceData)},
        {FileName::FoodImpactData,
         Json::parse(R"({"ImpactDict": {"1": {"id": 1, "food": "奶茶", "impactList": ["蛋糕"]}}})"),
         Loader<FoodImpactDic>(FileName::FoodImpactData)},
        {FileName::FoodMergeData,
         Json::parse(R"({"MergeDict": {"7": {"id": 7, "mergeFood": "奶茶", "mergeList": ["奶茶"], "mergeResult": ["珍珠奶茶"]}}})"),
         Loader<FoodMergeDic>(FileName::FoodMergeData)},
    };
}

// The record as the game would write it: loaded once from the good text.
Json Canonical(const SaveFile& file, const fs::path& dir) {
    Write(dir / file.name, file.good.dump());
    // Loading and converting back gives the same shape as later loads, so a field the good text
    // leaves out cannot make the comparison fail.
    Json j = *file.load();
    fs::remove(dir / file.name);
    return j;
}

// Searches depth first in written order, which the ordered JSON type keeps: in the owned foods the
// first integer is the instanceId 4, not NextInstanceId. The result points into the given record
// so the caller can overwrite it; it is null if nothing matches.
Json* FirstLeaf(Json& j, bool (Json::*is)() const noexcept) {
    if ((j.*is)()) return &j;
    // A plain value iterates over itself once, so without this check the recursion would not end.
    if (j.is_structured())
        for (auto& v : j)
            if (Json* found = FirstLeaf(v, is)) return found;
    return nullptr;
}

// Damaged means the file is refused and moved aside; Repaired means it still loads and stays where
// it is.
enum class Outcome { Damaged, Repaired };

struct Damage {
    const char* name;
    std::function<std::string(const Json& good)> bytes;
    Outcome outcome;
};

// Takes raw JSON text, quotes included where wanted. The marker 12345 is dumped first and then
// swapped in the text, so the value lands exactly as spelled: "luckStar":2 becomes
// "luckStar":12345 and then "luckStar":2.5.
std::string WithInteger(const Json& good, const std::string& value) {
    Json j = good;
    *FirstLeaf(j, &Json::is_number_integer) = 12345;
    std::string text = j.dump();
    return text.replace(text.find("12345"), 5, value);
}

// The position here is the second test parameter, and the name becomes part of the case name, so
// names must stay distinct. The binary entry passes its length because its first byte is zero and
// would otherwise end the string at once.
const Damage kDamages[] = {
    {"cut off", [](const Json& g) { std::string t = kBom + g.dump(2); return t.substr(0, t.size() / 2); },
     Outcome::Damaged},
    {"empty", [](const Json&) { return std::string(); }, Outcome::Damaged},
    {"only a byte-order mark", [](const Json&) { return kBom; }, Outcome::Damaged},
    {"binary", [](const Json&) { return std::string("\x00\x01\xFE\xFF garbage", 13); }, Outcome::Damaged},
    {"null", [](const Json&) { return std::string("null"); }, Outcome::Damaged},
    {"an array", [](const Json&) { return std::string("[1, 2, 3]"); }, Outcome::Damaged},
    {"text for a number", [](const Json& g) { return WithInteger(g, "\"many\""); }, Outcome::Damaged},
    {"a fraction for a number", [](const Json& g) { return WithInteger(g, "2.5"); }, Outcome::Damaged},
    {"a bad UTF-8 byte outside a text", [](const Json& g) { return "\xFF" + g.dump(); }, Outcome::Damaged},
    {"a bad UTF-8 byte in a text",
     [](const Json& g) {
         Json j = g;
         *FirstLeaf(j, &Json::is_string) = "@@";
         // The broken bytes go in after the dump, because dump() throws on a string that is not
         // valid UTF-8.
         std::string t = j.dump();
         return t.replace(t.find("@@"), 2, "\xE5\xA5");  // the first two bytes of a character
     },
     Outcome::Repaired},
    {"a number beyond the range", [](const Json& g) { return WithInteger(g, "1e20"); }, Outcome::Repaired},
};

class BadSavesTest : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    BadSavesTest() {
        // A fixed time makes the suffix of the moved file predictable: 20240102-030405.
        Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 1, 2, 3, 4, 5}));
        JsonSaveManager::SetNoticeListener(nullptr);
        // Drops notices left by earlier tests, which would upset the count of one below.
        JsonSaveManager::TakeNotices();
    }
    ~BadSavesTest() override { Platform::SetClock(nullptr); }

    // Declared before the data directory override, which uses its path and is therefore destroyed
    // first.
    TempDir dir;
    ScopedDataDirectory data{dir.path()};
};

TEST_P(BadSavesTest, IsMovedAsideAndReplacedByItsBackupOrAFreshStart) {
    // Copied, because the list returned by Files() is gone after this statement.
    const SaveFile file = Files()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Damage& damage = kDamages[std::get<1>(GetParam())];
    const Json good = Canonical(file, dir.path());
    const std::string damaged = damage.bytes(file.good);
    const fs::path main = dir.path() / file.name;
    const fs::path backup = dir.path() / (std::string(file.name) + ".bak");
    const fs::path aside = dir.path() / (std::string(file.name) + ".damaged-20240102-030405");

    // Both rounds share one directory and one fixed time, so the moved file and the backup of the
    // first round must be removed before the second.
    for (bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        fs::remove(aside);
        fs::remove(backup);
        if (withBackup) Write(backup, kBom + file.good.dump(2));
        Write(main, damaged);
        LogCapture log;

        std::optional<Json> loaded = file.load();
        // Waits for pending writes, so the checks below see the final state of the disk.
        JsonSaveManager::Flush();
        std::vector<std::string> told = JsonSaveManager::TakeNotices();

        if (damage.outcome == Outcome::Repaired) {
            // Read with the bad part replaced (and a warning naming the file), nothing moved.
            ASSERT_TRUE(loaded.has_value());
            EXPECT_TRUE(log.CountLevel(LogLevel::Warning) >= 1);
            EXPECT_NE(log.lines.front().second.find(file.name), std::string::npos) << log.lines.front().second;
            EXPECT_FALSE(fs::exists(aside));
            // A repaired load does not write the repaired text back.
            EXPECT_EQ(Read(main), damaged);
            EXPECT_TRUE(told.empty());
            continue;
        }
        EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "读取数据失败："));
        // The damaged bytes are kept under a dated name.
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(Read(aside), damaged);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(file.name), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(aside.filename().string()), std::string::npos) << told[0];
        if (withBackup) {
            ASSERT_TRUE(loaded.has_value());
            EXPECT_EQ(*loaded, good);
            EXPECT_NE(told[0].find("已恢复为上一次保存的内容"), std::string::npos) << told[0];
            // The file itself is whole again.
            EXPECT_EQ(*file.load(), good);
        } else {
            EXPECT_FALSE(loaded.has_value());
            EXPECT_NE(told[0].find("也没有可用的备份"), std::string::npos) << told[0];
            EXPECT_FALSE(fs::exists(main));
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    std::string name = std::string(Files()[static_cast<std::size_t>(std::get<0>(info.param))].name) + "_" +
                       kDamages[std::get<1>(info.param)].name;
    // GoogleTest accepts only letters, digits and underscores in case names, so "cut off" becomes
    // "cut_off". The cast matters because isalnum is undefined for negative char values.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Runs 4 files times 11 damages, 44 cases. The 4 must match the length of Files(), while the
// damage count follows the table.
INSTANTIATE_TEST_SUITE_P(EachFileEachDamage, BadSavesTest,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Range(0, static_cast<int>(std::size(kDamages)))),
                         CaseName);

// A backup that is damaged too is moved aside as well, and the file starts anew.
TEST(BadSavesBackupTest, ADamagedBackupIsNoGoodCopy) {
    // This test has no fixture, so it sets the clock and clears old notices itself, and removes
    // the clock at the end.
    Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 1, 2, 3, 4, 5}));
    TempDir dir;
    ScopedDataDirectory data(dir.path());
    JsonSaveManager::TakeNotices();
    Write(dir.path() / FileName::GameData, "{");
    Write(dir.path() / (std::string(FileName::GameData) + ".bak"), "[");
    EXPECT_FALSE(JsonSaveManager::LoadData<GameData>(FileName::GameData).has_value());
    EXPECT_TRUE(fs::exists(dir.path() / "gameData_v5.json.damaged-20240102-030405"));
    EXPECT_TRUE(fs::exists(dir.path() / "gameData_v5.json.bak.damaged-20240102-030405"));
    auto told = JsonSaveManager::TakeNotices();
    // Two files are moved aside, yet the player gets a single notice.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("游戏将从第一关重新开始"), std::string::npos) << told[0];
    Platform::SetClock(nullptr);
}

}  // namespace
