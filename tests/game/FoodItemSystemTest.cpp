// Templates, owned foods and their save file, plates, levels and the bag of the food item system.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "game/board/FoodTables.h"
#include "game/core/FileName.h"

namespace {

// Unlike the drag tests, nothing is started here. Each test calls Start itself, so it can first
// write the save file or tables that the start will read.
class FoodItemSystemTest : public BoardTest {};

// A map is walked in ascending key order, so the result can be compared with a sorted list of ids.
std::vector<int> Keys(const std::map<int, FoodInstance>& m) {
    std::vector<int> keys;
    for (auto& [k, v] : m) keys.push_back(k);
    return keys;
}

// Templates 1, 4 and 7 are marked inBag in the table and become instances 1, 2 and 3, which leaves
// 4 as the next id. Instance ids and template ids are separate numbers: instance 2 is made from
// template 4.
TEST_F(FoodItemSystemTest, FirstStartOwnsOneOfEachInBagFoodInTableOrderAndSavesIt) {
    Start();
    auto& items = Items();
    EXPECT_TRUE(log.Has("[FoodItemSystem] 加载模板完成，数量: 8"));
    EXPECT_TRUE(log.Has("[FoodItemSystem] 创建初始实例，数量: 3"));
    EXPECT_TRUE(log.Has("[FoodItemSystem] 初始化完成 - 模板数量: 8, 实例数量: 3"));
    ASSERT_EQ(Keys(items.InstanceDic.InstanceDict), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(items.GetFoodInstance(1)->templateId, 1);
    EXPECT_EQ(items.GetFoodInstance(2)->templateId, 4);
    EXPECT_EQ(items.GetFoodInstance(3)->templateId, 7);
    EXPECT_TRUE(items.GetFoodInstance(3)->inBag);
    EXPECT_EQ(items.InstanceDic.NextInstanceId, 4);
    auto saved = ReadSave(FileName::FoodInstanceData);
    EXPECT_EQ(saved["NextInstanceId"], 4);
    EXPECT_EQ(saved["InstanceDict"]["2"]["itemName"], "生菜");
    // AddFoodToBag changes the inBag flag of a template, so the flags read from the table are kept
    // separately here.
    EXPECT_EQ(
        items.TemplateInitialInBag,
        (std::map<int, bool>{
            {1, true}, {2, false}, {3, false}, {4, true}, {5, false}, {6, false}, {7, true}, {8, false}}));
}

// The checks cover integers, a flag, and cells that stay text, such as the range "(1,3)" and the
// count "2". An unknown name gives -1.
TEST_F(FoodItemSystemTest, TemplateCellsAreReadByTheirColumns) {
    Start();
    const FoodItem* egg = Items().GetFoodTemplate(3);
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(egg->itemName, "鸡蛋");
    EXPECT_EQ(egg->rarityLV, 2);
    EXPECT_EQ(egg->baseOut, 5);
    EXPECT_EQ(egg->delayOut, 3);
    EXPECT_EQ(egg->delayTimer, 4);
    EXPECT_EQ(egg->selfDestroyOut, "(1,3)");
    EXPECT_EQ(egg->selfDestroyEvolution, "煎蛋");
    EXPECT_EQ(egg->selfMadeFoodCount, "2");
    EXPECT_EQ(egg->cost, 8);
    EXPECT_EQ(egg->mergeLevel, 1);
    EXPECT_TRUE(Items().GetFoodTemplate(2)->isOtherFoodEffect);
    EXPECT_EQ(Items().GetTemplateIdByName("番茄"), 5);
    EXPECT_EQ(Items().GetTemplateIdByName("披萨"), -1);
}

// A bad number in this table must end the start with a TableCellError instead of falling back to
// 0. An empty integer cell such as Cost counts as bad, and so does a fraction such as 1.5.
TEST_F(FoodItemSystemTest, BadIntegerCellStopsLoadingNamingTableIdAndColumn) {
    const std::string header =
        "ID,itemName,itemDesc,rarityLV,probability,baseOut,delayOut,probabilityTimer,delayTimer,"
        "selfDestroyTimer,"
        "selfDestroyPro,selfDestroyOut,selfDestroyEvolution,selfMadeTimer,selfMadePro,selfMadeFood,"
        "selfMadeFoodCount,isOtherFoodEffect,AddEffect,MultiplyEffect,MaxEffectCount,inBag,Cost\n";
    // A row needs 23 fields like the header, or the reader would skip it before any cell is
    // parsed. The empty fields here belong to text columns, so they are allowed.
    const std::string good = "1,苹果,甜,1,70,3,0,1,0,0,0,,,0,0,,,0,0,0,0,1,10\n";
    struct Case {
        std::string row, id, column;
    } cases[] = {
        {"2,香蕉,x,1,70,abc,0,1,0,0,0,,,0,0,,,1,2,0,3,0,10\n", "2", "baseOut"},
        {"2,香蕉,x,1,70,2,0,1,0,0,0,,,0,0,,,1,2,0,3,0,\n", "2", "Cost"},
        {"2,香蕉,x,1,70,2,0,1,0,0,0,,,0,0,,,1,2,1.5,3,0,10\n", "2", "MultiplyEffect"},
        {"x2,香蕉,x,1,70,2,0,1,0,0,0,,,0,0,,,1,2,0,3,0,10\n", "x2", "ID"},
    };
    for (auto& c : cases) {
        // The valid apple row comes first, so the error has to name the second row and not just
        // the start of the table.
        WriteAsset("tables/foodItemCSV.csv", header + good + c.row);
        try {
            Start();
            ADD_FAILURE() << "no error for " << c.column;
        } catch (const TableCellError& e) {
            EXPECT_EQ(e.table, "foodItemCSV");
            EXPECT_EQ(e.id, c.id);
            EXPECT_EQ(e.column, c.column);
            std::string what = e.what();
            EXPECT_NE(what.find("foodItemCSV"), std::string::npos) << what;
            EXPECT_NE(what.find(c.column), std::string::npos) << what;
        }
        // The failed start is torn down here so that the next case starts the game anew with its
        // own table.
        Stop();
    }
}

// A container without foods counts as no save. Its counter of 9 is dropped too: the three new
// foods get ids 1 to 3 and the next id becomes 4.
TEST_F(FoodItemSystemTest, SavedEmptyContainerStartsANewGame) {
    WriteSave(FileName::FoodInstanceData, R"({"InstanceDict": {}, "NextInstanceId": 9})");
    Start();
    EXPECT_TRUE(log.Has("[FoodItemSystem] 创建初始实例，数量: 3"));
    EXPECT_EQ(Keys(Items().InstanceDic.InstanceDict), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ReadSave(FileName::FoodInstanceData)["NextInstanceId"], 4);
}

// The apple is out of the bag and the egg's delay timer is -1 although it has a delay effect. Both
// are put right, and the two repairs together cause a single write.
TEST_F(FoodItemSystemTest, LoadedInstancesAreRepairedAndSavedOnce) {
    WriteSave(FileName::FoodInstanceData, R"({"InstanceDict": {
        "1": {"instanceId": 1, "templateId": 1, "itemName": "苹果", "inBag": false},
        "5": {"instanceId": 5, "templateId": 3, "itemName": "鸡蛋", "delayOut": 3, "delayTimer": -1, "inBag": true}},
        "NextInstanceId": 6})");
    std::atomic<int> instanceSaves = 0;
    SaveFolder::Hooks hooks;
    // One step may hold changes to several files, so the instance file is counted by name.
    hooks.onStep = [&](const std::vector<SaveChange>& step) {
        for (auto& change : step)
            if (change.name == FileName::FoodInstanceData) ++instanceSaves;
    };
    // The repair is saved during Start, so the hook has to be in place before it.
    SaveFolder::SetHooks(hooks);
    Start();
    // Flush comes before the count so that writes still waiting are included.
    JsonSaveManager::Flush();
    EXPECT_EQ(instanceSaves, 1);
    EXPECT_TRUE(log.Has("[FoodItemSystem] 修复实例 inBag: 苹果 (instanceId: 1)"));
    EXPECT_EQ(log.Count("[FoodItemSystem] 已修复实例数据"), 1);
    EXPECT_TRUE(log.Has("[FoodItemSystem] 加载实例成功，数量: 2"));
    auto saved = ReadSave(FileName::FoodInstanceData);
    EXPECT_EQ(saved["InstanceDict"]["1"]["inBag"], true);
    EXPECT_EQ(saved["InstanceDict"]["5"]["delayTimer"], 4);  // the template's
    EXPECT_EQ(saved["NextInstanceId"], 6);

    // A clean file is used as it is and not written again.
    instanceSaves = 0;
    log.Clear();
    Stop();
    Start();
    JsonSaveManager::Flush();
    // The hook refers to a local counter, so it is removed before the test ends.
    SaveFolder::SetHooks({});
    EXPECT_FALSE(log.Has("[FoodItemSystem] 已修复实例数据"));
    EXPECT_TRUE(log.Has("[FoodItemSystem] 加载实例成功，数量: 2"));
    EXPECT_EQ(instanceSaves, 0);
}

// Adding changes memory only, while updating or removing an existing food writes the file. Code
// that adds foods must therefore see to the saving itself.
TEST_F(FoodItemSystemTest, InstancesAreAddedRemovedAndUpdatedWithTheSavingRule) {
    Start();
    auto& items = Items();
    int id = items.AddFoodInstance(3);
    EXPECT_EQ(id, 4);
    EXPECT_TRUE(items.GetFoodInstance(id)->inBag);
    // The file still holds the three foods from the start, not the fourth.
    EXPECT_EQ(ReadSave(FileName::FoodInstanceData)["InstanceDict"].size(), 3u);  // adding does not save

    // A failed add uses up no id: the counter stays at 5, the value left by the successful add
    // before it.
    EXPECT_EQ(items.AddFoodInstance(99), -1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "[FoodItemSystem] 模板不存在: 99"));
    EXPECT_EQ(items.InstanceDic.NextInstanceId, 5);

    // A copy is changed, so the stored food gets its new baseOut through UpdateFoodInstance alone.
    FoodInstance changed = *items.GetFoodInstance(id);
    changed.baseOut = 77;
    items.UpdateFoodInstance(id, changed);
    EXPECT_EQ(ReadSave(FileName::FoodInstanceData)["InstanceDict"]["4"]["baseOut"], 77);
    // Updating an unknown id must not create a food under it.
    items.UpdateFoodInstance(42, changed);
    EXPECT_EQ(items.GetFoodInstance(42), nullptr);

    std::string before = ReadSaveText(FileName::FoodInstanceData);
    EXPECT_FALSE(items.RemoveFoodInstance(42));
    EXPECT_EQ(ReadSaveText(FileName::FoodInstanceData), before);
    EXPECT_TRUE(items.RemoveFoodInstance(1));
    EXPECT_FALSE(ReadSave(FileName::FoodInstanceData)["InstanceDict"].contains("1"));
    // Ids are never handed out twice.
    EXPECT_EQ(items.AddFoodInstance(1), 5);
}

// The save has no NextInstanceId. The counter must move past the highest stored id, 2, so the new
// food gets 3 and both old foods survive.
TEST_F(FoodItemSystemTest, CounterBehindTheStoredIdsDoesNotOverwriteAFood) {
    WriteSave(FileName::FoodInstanceData, R"({"InstanceDict": {
        "1": {"instanceId": 1, "templateId": 1, "itemName": "苹果", "inBag": true},
        "2": {"instanceId": 2, "templateId": 4, "itemName": "生菜", "inBag": true}}})");
    Start();
    int id = Items().AddFoodInstance(5);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Items().GetFoodInstance(1)->itemName, "苹果");
    EXPECT_EQ(Items().GetFoodInstance(2)->itemName, "生菜");
}

// Picking a food marks its template as inBag, adds an instance and saves at once. The reset has to
// undo the template's mark too, or the picked food would still count as a starting food.
TEST_F(FoodItemSystemTest, PickedFoodIsForgottenWhenTheGameIsReset) {
    Start();
    auto& items = Items();
    items.AddFoodToBag(5);
    EXPECT_TRUE(items.GetFoodTemplate(5)->inBag);
    EXPECT_EQ(ReadSave(FileName::FoodInstanceData)["InstanceDict"]["4"]["templateId"], 5);
    items.AddFoodToBag(99);  // nothing
    EXPECT_EQ(items.InstanceDic.InstanceDict.size(), 4u);

    items.ClearAllInstancesPublic();
    EXPECT_FALSE(items.GetFoodTemplate(5)->inBag);
    EXPECT_TRUE(log.Has("[FoodItemSystem] 已清理所有实例并恢复初始状态，数量: 3"));
    EXPECT_EQ(Keys(items.InstanceDic.InstanceDict), (std::vector<int>{1, 2, 3}));
    // A reset starts the numbering over, whereas removing a single food does not free its id.
    EXPECT_EQ(items.InstanceDic.NextInstanceId, 4);
    EXPECT_EQ(ReadSave(FileName::FoodInstanceData)["InstanceDict"].size(), 3u);
}

// The result has the keys 1, 2 and 3 even when the bag is empty, so callers can read each of them
// without checking.
TEST_F(FoodItemSystemTest, BagGroupsOwnedFoodsByRarityInOrderOfFirstAppearance) {
    Start();
    auto& items = Items();
    // The starting foods are removed so that the counts below come only from the foods added here.
    for (int id : {1, 2, 3}) items.RemoveFoodInstance(id);
    auto empty = items.GetBagFoodsByRarity();
    ASSERT_EQ(empty.size(), 3u);
    for (int rarity : {1, 2, 3}) EXPECT_TRUE(empty.at(rarity).empty()) << rarity;

    for (int t : {4, 1, 3, 4, 7, 5, 1, 4}) items.AddFoodInstance(t);  // 7 has rarity 4
    int unknown = items.AddFoodInstance(8);
    // No template has id 50, so this food must be missing from the result instead of breaking it.
    items.GetFoodInstance(unknown)->templateId = 50;
    auto bag = items.GetBagFoodsByRarity();
    ASSERT_EQ(bag.size(), 3u);
    using B = FoodItemSystem::BagFoodData;
    // Foods of one template share an entry whose last value is their number. Template 4 was added
    // three times and comes before template 1, added twice, because it was added first.
    EXPECT_EQ(bag[1], (std::vector<B>{B(4, "生菜", "脆", 1, 3), B(1, "苹果", "甜", 1, 2)}));
    EXPECT_EQ(bag[2], (std::vector<B>{B(3, "鸡蛋", "会变", 2, 1)}));
    EXPECT_EQ(bag[3], (std::vector<B>{B(5, "番茄", "红", 3, 1)}));
}

// With five plates to a row, x is 120 + 260 * column and y is -150 - 280 * row. Plate 7 is column
// 2 of row 1, which gives 640 and -430. Numbers outside 0 to 19 give (0, 0).
TEST_F(FoodItemSystemTest, PlatesSitInRowsOfFive) {
    Start();
    struct Case {
        int plate;
        Vector2 pos;
    } cases[] = {{0, {120, -150}},   {4, {1160, -150}}, {7, {640, -430}}, {15, {120, -990}},
                 {19, {1160, -990}}, {20, {0, 0}},      {-1, {0, 0}}};
    for (auto& c : cases) {
        Vector2 p = Items().GetGridPos(c.plate);
        EXPECT_EQ(p.x, c.pos.x) << c.plate;
        EXPECT_EQ(p.y, c.pos.y) << c.plate;
    }
    EXPECT_EQ(Items().gridDict.size(), 20u);
    EXPECT_TRUE(Items().gridDict[3].isnull);
}

// A level without a row is worked out from the last row, level 10, with 2 days and 50 gold per
// level. Level 13 gets 30 + 3 * 2 = 36 days and 2000 + 3 * 50 = 2150 gold. The same sum runs
// backwards for the gap at level 8: 26 days and 1900 gold.
TEST_F(FoodItemSystemTest, LevelsPastTheTableContinueItsLastRow) {
    Start();
    struct Case {
        int level, days, gold;
        bool warned;
    } cases[] = {{1, 3, 40, false},
                 {10, 30, 2000, false},
                 {13, 36, 2150, true},
                 {8, 26, 1900, true},
                 {11, 32, 2050, true}};
    for (auto& c : cases) {
        log.Clear();
        auto [days, gold] = Items().GetLevelConfigFromCSV(c.level);
        EXPECT_EQ(days, c.days) << c.level;
        EXPECT_EQ(gold, c.gold) << c.level;
        EXPECT_EQ(log.Has(LogLevel::Warning, "[FoodItemSystem] 关卡 " + std::to_string(c.level) +
                                                 " 配置未找到，使用默认递增配置"),
                  c.warned)
            << c.level;
    }
}

// With no last row to continue from, the same fixed values apply to each level tried, and the
// start still succeeds and hands the 10 days to the player.
TEST_F(FoodItemSystemTest, EmptyLevelTableGivesTenDaysAndAHundredGold) {
    WriteAsset("tables/TaskCSV.csv", "ID,剩余天数,需要金币\n");
    Start();
    for (int level : {1, 5, 40}) {
        auto config = Items().GetLevelConfigFromCSV(level);
        EXPECT_EQ(config, std::make_pair(10, 100)) << level;
    }
    EXPECT_EQ(Player().RemainingRounds.Value(), 10);
}

// The isFirstLoadLevel flag decides: the first start copies the level's values to the player,
// saves them and clears the flag. Later starts must leave the saved progress alone.
TEST_F(FoodItemSystemTest, FirstLoadOfALevelTakesItsConfigurationAndLaterStartsKeepTheSave) {
    Start();
    EXPECT_TRUE(log.Has("[FoodItemSystem] 首次加载关卡，初始化配置: 关卡=1, 天数=3, 目标金币=40"));
    EXPECT_EQ(Player().RemainingRounds.Value(), 3);
    EXPECT_EQ(Player().TargetGold.Value(), 40);
    auto saved = ReadSave(FileName::GameData);
    EXPECT_EQ(saved["isFirstLoadLevel"], false);
    EXPECT_EQ(saved["remainingRounds"], 3);

    // The 2 differs from the table's 3, so after the restart it can only have come from the save.
    Player().RemainingRounds.SetValue(2);
    Player().SavePlayerData();
    log.Clear();
    Restart();
    EXPECT_TRUE(log.Has("[FoodItemSystem] 加载存档配置: 关卡=1, 剩余天数=2, 目标金币=40"));
    EXPECT_EQ(Player().RemainingRounds.Value(), 2);
}

// One food is taken out of the bag so that the two totals differ: 3 foods, 2 of them in the bag.
TEST_F(FoodItemSystemTest, PrintAllInstancesWritesOneLinePerFood) {
    Start();
    Items().GetFoodInstance(2)->inBag = false;
    log.Clear();
    Items().PrintAllInstances();
    std::vector<std::string> lines;
    for (auto& l : log.lines) lines.push_back(l.second);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "====== 所有食物实例 ======", "实例ID:1 | 模板:1 | 名称:苹果 | inBag:true",
                  "实例ID:2 | 模板:4 | 名称:生菜 | inBag:false", "实例ID:3 | 模板:7 | 名称:金蛋 | inBag:true",
                  "总数: 3, inBag=true: 2", "=========================="}));
}

TEST_F(FoodItemSystemTest, RaycastSwitchReachesEveryPieceThatStillExists) {
    Start();
    FoodItemDrag* a = PlaceInstance(6, 1);
    FoodItemDrag* b = PlaceInstance(7, 2);
    FoodItemDrag* gone = PlaceInstance(8, 3);
    // The destroyed piece has to be passed over when the switch goes through the pieces; its
    // pointer must not be used after this line.
    GameObject::Destroy(gone->gameObject());
    Items().SetAllFoodRaycastEnabled(false);
    EXPECT_FALSE(a->GetComponent<CanvasGroup>()->blocksRaycasts());
    EXPECT_FALSE(b->GetComponent<CanvasGroup>()->blocksRaycasts());
    Items().SetAllFoodRaycastEnabled(true);
    EXPECT_TRUE(a->GetComponent<CanvasGroup>()->blocksRaycasts());
}

}  // namespace

namespace {

// A table cell cut in the middle of a character is repaired when the table loads, with the place
// named, so the foods made from it can still be saved.
TEST_F(FoodItemSystemTest, ABadCharacterInATableIsReplacedAndTheFoodsStillSave) {
    // The table is read from the test data and the changed copy written as an asset, so the shared
    // source stays intact.
    std::ifstream in(std::filesystem::path(FOODSTALL_TEST_DATA) / "board" / "tables" / "foodItemCSV.csv");
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string apple = "苹果";
    // Each of these characters takes three bytes in UTF-8, so four bytes are the whole first
    // character and one stray byte of the second.
    table.replace(table.find(apple), apple.size(), apple.substr(0, 4));  // 苹 and half of 果
    WriteAsset("tables/foodItemCSV.csv", table);
    Start();
    EXPECT_TRUE(log.Has(LogLevel::Warning,
                        "[CSVDataManager] 表 foodItemCSV 第 2 行「itemName」列有无效的 UTF-8 文字，已替换为 U+FFFD"));
    // The three bytes EF BF BD are U+FFFD in UTF-8. The character before the cut is kept.
    EXPECT_EQ(Items().GetFoodTemplate(1)->itemName, "苹\xEF\xBF\xBD");
    // This makes a food with the repaired name and starts a save, so the checks below follow the
    // name from the table to the file.
    Items().AddFoodToBag(1);
    JsonSaveManager::Flush();
    EXPECT_FALSE(log.HasPrefix(LogLevel::Error, "数据保存失败："));
    EXPECT_NE(ReadSaveText(FileName::FoodInstanceData).find("苹\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
