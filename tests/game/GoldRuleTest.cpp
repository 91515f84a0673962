// The gold rule: neighbours of every kind of plate, boosting neighbours counted through the
// impact table, the additive and multiplicative terms with their cap, and the int range.
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "game/core/FileName.h"

namespace {

class GoldRuleTest : public BoardTest {
  protected:
    void SetUp() override { Start(); }

    // A food placed with the values the rule reads; instance ids follow the plates.
    FoodItemDrag* Put(int plate, const std::string& name, int baseOut = 1, bool boosted = false, int add = 0,
                      int mul = 0, int maxCount = 0) {
        FoodInstance f;
        f.instanceId = 100 + plate;
        f.itemName = name;
        f.baseOut = baseOut;
        f.isOtherFoodEffect = boosted;
        f.AddEffect = add;
        f.MultiplyEffect = mul;
        f.MaxEffectCount = maxCount;
        return Place(plate, f);
    }
};

TEST_F(GoldRuleTest, NeighboursOfCornerBorderAndInnerPlates) {
    struct Case {
        int plate;
        std::vector<int> around;
    } cases[] = {
        {0, {1, 5, 6}},
        {4, {3, 9, 8}},
        {15, {16, 10, 11}},
        {19, {18, 14, 13}},
        {2, {1, 3, 7, 6, 8}},
        {10, {11, 5, 6, 15, 16}},
        {14, {13, 9, 8, 19, 18}},
        {17, {16, 18, 12, 11, 13}},
        {7, {6, 8, 2, 1, 3, 12, 11, 13}},
        {13, {12, 14, 8, 7, 9, 18, 17, 19}},
    };
    for (auto& c : cases) EXPECT_EQ(Impacts().GetSlotAroundId(c.plate), c.around) << c.plate;
    for (int i : {-1, 0, 19, 20}) EXPECT_EQ(Impacts().CanAdd(i), i >= 0 && i < 20) << i;
}

TEST_F(GoldRuleTest, BoostedFoodEarnsByItsOwnEffectsForEachCountedNeighbour) {
    // 苹果 boosts 香蕉 (fixture impact table); the target stands on the inner plate 7.
    const std::vector<int> around{6, 8, 2, 1, 3, 12, 11, 13};
    struct Case {
        const char* what;
        int base;
        bool boosted;
        int add, mul, maxCount, boosters, gold;
    } cases[] = {
        {"add only", 5, true, 2, 0, 0, 3, 11},
        {"multiply only", 5, true, 0, 2, 0, 3, 30},
        {"both", 5, true, 2, 2, 0, 3, 41},
        {"capped", 5, true, 2, 0, 2, 3, 9},
        {"cap not reached", 5, true, 2, 0, 4, 3, 11},
        {"no booster", 5, true, 2, 0, 0, 0, 5},
        {"neither effect", 5, true, 0, 0, 0, 1, 0},
        {"not boosted", 5, false, 2, 2, 0, 8, 5},
        {"no cap, eight boosters", 5, true, 1, 0, 0, 8, 13},
        {"negative effects count as none", 5, true, -3, -1, 0, 2, 0},
        {"saturates high", INT_MAX, true, 0, 2, 0, 8, INT_MAX},
        {"saturates low", INT_MIN, true, 0, INT_MAX, 0, 8, INT_MIN},
        {"large sum saturates", INT_MAX, true, INT_MAX, 0, 0, 1, INT_MAX},
    };
    for (auto& c : cases) {
        Items().FoodItemDrags.clear();
        Items().CurrentRoundFood.clear();
        Put(7, "香蕉", c.base, c.boosted, c.add, c.mul, c.maxCount);
        for (int k = 0; k < c.boosters; ++k) Put(around[k], "苹果");
        EXPECT_EQ(Impacts().CalculateFinalGold(7), c.gold) << c.what;
    }
}

TEST_F(GoldRuleTest, NeighboursCountOncePerPieceWhateverTheRecords) {
    Put(7, "香蕉", 5, true, 2);
    Put(6, "苹果");               // named by two records: counts once
    Put(8, "生菜");               // another boosting kind
    Put(2, "番茄");               // boosts nothing
    Put(12, "香蕉", 1, true, 1);  // a banana boosts bananas (its own name is in its list)
    EXPECT_EQ(Impacts().GetImpactCount(7, "香蕉"), 3);
    EXPECT_EQ(Impacts().CalculateFinalGold(7), 5 + 3 * 2);
    // 12 touches the banana on 7, the apple on 6 and the lettuce on 8.
    EXPECT_EQ(Impacts().CalculateFinalGold(12), 1 + 3 * 1);
    EXPECT_TRUE(Impacts().CanImpact("苹果", "生菜"));
    EXPECT_FALSE(Impacts().CanImpact("生菜", "苹果"));
}

TEST_F(GoldRuleTest, EveryFoodOfTheDayIsComputedAndEmptyPlatesEarnNothing) {
    Put(0, "苹果", 3);
    Put(1, "香蕉", 2, true, 2, 0, 3);
    Put(5, "苹果", 3);
    Items().CurrentRoundFood[9] = 55;  // a food whose piece does not exist (yet)
    FoodItemDrag* gone = Put(19, "苹果", 3);
    GameObject::DestroyImmediate(gone->gameObject());
    auto all = Impacts().CalculateAllFinalGold();
    EXPECT_EQ(all, (std::map<int, int>{{0, 3}, {1, 2 + 2 * 2}, {5, 3}, {9, 0}, {19, 0}}));
}

TEST_F(GoldRuleTest, MissingImpactTableIsAnErrorOnEveryQuestion) {
    Impacts().ImpactDic.reset();
    Put(7, "香蕉", 5, true, 2);
    Put(6, "苹果");
    EXPECT_EQ(Impacts().CalculateFinalGold(7), 5);
    EXPECT_TRUE(log.Has(LogLevel::Error, "[CanImpact] ImpactDic 为空!"));
}

// Impact and merge tables are read from the CSV once; from then on their files decide.
class TableCacheTest : public BoardTest {};

TEST_F(TableCacheTest, TablesAreReadOnceAndThenFromTheirFiles) {
    Start();
    EXPECT_EQ(Impacts().ImpactDic->ImpactDict.size(), 4u);
    EXPECT_EQ(ReadSave(FileName::FoodImpactData)["ImpactDict"]["2"]["impactList"],
              nlohmann::json({"香蕉", "生菜"}));
    EXPECT_EQ(ReadSave(FileName::FoodMergeData)["MergeDict"]["1"]["mergeResult"], nlohmann::json({"沙拉"}));
    EXPECT_EQ(log.Count("加载融合数据完成"), 1);
    Stop();

    WriteAsset("tables/foodImpactCSV.csv", "ID,食物,影响列表\n1,番茄,{苹果}\n");
    WriteAsset("tables/foodMergeCSV.csv", "ID,融合水果,融合列表,融合结果\n1,番茄,{苹果},{沙拉}\n");
    log.Clear();
    Start();
    EXPECT_EQ(Impacts().ImpactDic->ImpactDict.size(), 4u);
    EXPECT_FALSE(Impacts().CanImpact("番茄", "苹果"));
    EXPECT_TRUE(Merges().CanMerge("生菜", "番茄"));
    EXPECT_EQ(Merges().GetMergeResult("番茄", "苹果"), "披萨");
    EXPECT_EQ(log.Count("加载融合数据完成"), 0);
}

TEST_F(TableCacheTest, ExistingEmptyFilesWinOverTheTables) {
    WriteSave(FileName::FoodImpactData, R"({"ImpactDict": {}})");
    WriteSave(FileName::FoodMergeData, R"({"MergeDict": {}})");
    Start();
    ASSERT_TRUE(Impacts().ImpactDic.has_value());
    EXPECT_TRUE(Impacts().ImpactDic->ImpactDict.empty());
    EXPECT_FALSE(Impacts().CanImpact("苹果", "香蕉"));
    EXPECT_FALSE(log.Has(LogLevel::Error, "[CanImpact] ImpactDic 为空!"));
    EXPECT_FALSE(Merges().CanMerge("生菜", "番茄"));
    EXPECT_EQ(ReadSave(FileName::FoodImpactData), nlohmann::json::parse(R"({"ImpactDict": {}})"));
}

}  // namespace
