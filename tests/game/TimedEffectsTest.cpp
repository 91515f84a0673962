// The timed effects of a settlement with fixture foods, day after day: delayed gold on every k-th
// day on the board, self-destruction with and without evolution, a failed roll, and self-made foods.
#include <memory>
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "game/board/RewardGold.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/FileName.h"

namespace {

const char* const kFoods =
    "ID,itemName,itemDesc,rarityLV,probability,baseOut,delayOut,probabilityTimer,delayTimer,selfDestroyTimer,"
    "selfDestroyPro,selfDestroyOut,selfDestroyEvolution,selfMadeTimer,selfMadePro,selfMadeFood,"
    "selfMadeFoodCount,"
    "isOtherFoodEffect,AddEffect,MultiplyEffect,MaxEffectCount,inBag,Cost\n"
    "1,苹果,a,1,70,3,0,1,0,0,0,,,0,0,,,0,0,0,0,1,10\n"
    "2,慢炖,d,1,70,2,4,1,3,0,0,,,0,0,,,0,0,0,0,0,5\n"
    "3,烟花,b,1,70,2,0,1,0,1,100,,,0,0,,,0,0,0,0,0,5\n"
    "4,鸡蛋,c,1,70,2,0,1,0,1,100,\"(3,5)\",煎蛋,0,0,,,0,0,0,0,0,5\n"
    "5,煎蛋,e,1,70,6,0,1,0,0,0,,,0,0,,,0,0,0,0,0,5\n"
    "6,母鸡,f,1,70,1,0,1,0,0,0,,,2,100,苹果,\"(1,2)\",0,0,0,0,0,5\n"
    "7,骰子,g,1,70,1,0,1,0,2,50,,,0,0,,,0,0,0,0,0,5\n"
    "8,工厂,h,1,70,1,0,1,0,0,0,,,1,100,苹果,\"(1000000,1000000)\",0,0,0,0,0,5\n";

// Always the highest value: every roll fails, every range gives its upper bound.
class HighRandom : public IRandom {
  public:
    int Range(int, int hi) override { return hi; }
    float Value() override { return 0.99f; }
};

class TimedEffectsTest : public BoardTest {
  protected:
    void SetUp() override {
        WriteAsset("tables/foodItemCSV.csv", kFoods);
        Start();
        content = GameObject::Create("ItemContent");
    }
    // One day on the board for these foods (plate, instance id): pieces, labels, the settlement
    // and the time it takes. The gold the day earned.
    int SettleDay(const std::vector<std::pair<int, int>>& foods) {
        for (auto& [plate, id] : foods) PlaceInstance(plate, id);
        Items().InstantiateRewardGold(content);
        engine.RunFrames(3);
        int before = Player().PlayerGold.Value();
        Items().StartSettlement();
        engine.RunSeconds(8);
        EXPECT_TRUE(Items().CurrentRoundFood.empty());
        return Player().PlayerGold.Value() - before;
    }
    FoodInstance& Food(int id) { return *Items().GetFoodInstance(id); }

    GameObject* content = nullptr;
};

TEST_F(TimedEffectsTest, DelayedGoldComesOnEveryThirdDayOnTheBoard) {
    ScopedRecordingRandom random;
    int slow = Items().AddFoodInstance(2);
    EXPECT_EQ(SettleDay({{7, slow}}), 2);
    EXPECT_EQ(Food(slow).delayTimer, 2);
    EXPECT_EQ(SettleDay({{7, slow}}), 2);
    EXPECT_EQ(SettleDay({{7, 1}}), 3);  // a day it sits out does not count
    EXPECT_EQ(Food(slow).delayTimer, 1);
    EXPECT_EQ(SettleDay({{12, slow}}), 2 + 4);
    EXPECT_EQ(Food(slow).delayTimer, 3);  // a full period again
    EXPECT_EQ(ReadSave("foodInstanceData_v5.json")["InstanceDict"][std::to_string(slow)]["delayTimer"], 3);
}

TEST_F(TimedEffectsTest, SelfDestructionPaysItsGoldAndRemovesOrEvolvesTheFood) {
    ScopedRecordingRandom random;  // every roll succeeds, ranges give their lower bound
    int firework = Items().AddFoodInstance(3);
    int egg = Items().AddFoodInstance(4);
    Food(egg).mergeLevel = 3;
    Food(egg).baseOut = 8;
    Items().SaveInstanceDic();

    // Firework: 2 + 1 (an empty cell pays 1); egg: 8 + 3; the apple: 3.
    EXPECT_EQ(SettleDay({{6, firework}, {7, egg}, {8, 1}}), 3 + 11 + 3);
    EXPECT_EQ(Items().GetFoodInstance(firework), nullptr);
    EXPECT_TRUE(
        log.Has("[FoodItemSystem] 食物自销毁并已回收: gridIndex=6, instanceId=" + std::to_string(firework)));
    auto saved = ReadSave("foodInstanceData_v5.json")["InstanceDict"];
    EXPECT_FALSE(saved.contains(std::to_string(firework)));

    // The egg became a fried egg: same instance and level, the new template's plain outputs.
    const FoodInstance& fried = Food(egg);
    EXPECT_EQ(fried.templateId, 5);
    EXPECT_EQ(fried.itemName, "煎蛋");
    EXPECT_EQ(fried.mergeLevel, 3);
    EXPECT_EQ(fried.baseOut, 6);
    EXPECT_EQ(fried.selfDestroyPro, 0);
    EXPECT_EQ(saved[std::to_string(egg)]["templateId"], 5);
    EXPECT_EQ(SettleDay({{7, egg}}), 6);
}

// A stop right after the evolution must not lose it: the save holds it from the same frame on.
TEST_F(TimedEffectsTest, AnEvolvedFoodIsSavedAsItEvolves) {
    ScopedRecordingRandom random;
    int egg = Items().AddFoodInstance(4);
    Items().SaveInstanceDic();
    PlaceInstance(7, egg);
    Items().InstantiateRewardGold(content);
    engine.RunFrames(3);
    Items().StartSettlement();
    for (int frame = 0; frame < 240 && Food(egg).templateId != 5; ++frame) engine.RunFrames(1);
    ASSERT_EQ(Food(egg).templateId, 5);
    auto saved = JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->InstanceDict.at(egg).templateId, 5);
}

TEST_F(TimedEffectsTest, AFailedRollWaitsAFullPeriod) {
    Platform::SetRandom(std::make_unique<HighRandom>());
    int dice = Items().AddFoodInstance(7);
    SettleDay({{7, dice}});
    EXPECT_EQ(Food(dice).selfDestroyTimer, 1);
    SettleDay({{7, dice}});  // runs out and rolls 100 against 50
    EXPECT_NE(Items().GetFoodInstance(dice), nullptr);
    EXPECT_EQ(Food(dice).selfDestroyTimer, 2);
    Platform::SetRandom(nullptr);
}

TEST_F(TimedEffectsTest, SelfMadeFoodsJoinTheBagEverySecondDay) {
    ScopedRecordingRandom random;
    int hen = Items().AddFoodInstance(6);
    size_t owned = Items().InstanceDic.InstanceDict.size();
    SettleDay({{7, hen}});
    EXPECT_EQ(Items().InstanceDic.InstanceDict.size(), owned);
    SettleDay({{7, hen}});
    ASSERT_EQ(Items().InstanceDic.InstanceDict.size(), owned + 1);  // the lower bound of (1,2)
    EXPECT_EQ(Items().InstanceDic.InstanceDict.rbegin()->second.itemName, "苹果");
    EXPECT_TRUE(Items().InstanceDic.InstanceDict.rbegin()->second.inBag);
    EXPECT_EQ(Food(hen).selfMadeTimer, 2);
    EXPECT_EQ(ReadSave("foodInstanceData_v5.json")["InstanceDict"].size(), owned + 1);
}

// A count of new foods far beyond the board (an edited table or save) is brought down to the
// number of plates, with a warning, instead of making a million foods in one settlement.
TEST_F(TimedEffectsTest, AnUnboundedSelfMadeCountIsBoundedWithAWarning) {
    ScopedRecordingRandom random;
    int factory = Items().AddFoodInstance(8);
    size_t owned = Items().InstanceDic.InstanceDict.size();
    SettleDay({{7, factory}});
    EXPECT_EQ(Items().InstanceDic.InstanceDict.size(), owned + 20);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "[FoodItemSystem] 自制数量 1000000 超出范围（(1000000,1000000)），按 20 个处理"));
}

}  // namespace
