// A board laid out headless: pieces on plates, gold labels under them, a merge done the way the
// drop does it, and what the player sees and what is saved afterwards.
#include <string>

#include "BoardTestUtil.h"
#include "engine/assets/Template.h"
#include "game/board/RewardGold.h"
#include "game/core/FileName.h"
#include "services/PrefabsPath.h"
#include "services/ResourcesManager.h"

namespace {

class BoardDayTest : public BoardTest {
  protected:
    void SetUp() override {
        Start();
        items = &Items();
        content = GameObject::Create("ItemContent");
    }
    std::string LabelText(int plate) {
        RewardGold* label = items->RewardGoldDict.at(plate).get();
        return label ? label->rewardText->text() : "<gone>";
    }
    // The plate maps after dropping the piece on `from` onto the piece on `to`, as the drop does.
    void MergeOnBoard(int from, int to) {
        FoodItemDrag* source = items->FoodItemDrags.at(from);
        FoodItemDrag* target = items->FoodItemDrags.at(to);
        int newId = Merges().ExecuteMerge(source, target);
        ASSERT_GT(newId, 0);
        items->CurrentRoundFood.erase(from);
        items->CurrentRoundFood[to] = newId;
        items->FoodItemDrags.erase(from);
        items->RecycleRewardGold(from);
        target->InitFromInstance(target->originalPosition, items->GetFoodInstance(newId), to);
        items->RefreshAllGoldDisplay();
    }

    FoodItemSystem* items = nullptr;
    GameObject* content = nullptr;
};

TEST_F(BoardDayTest, LabelsShowEachFoodsGoldAndFollowAMerge) {
    items->AddFoodToBag(2);  // 香蕉, id 4
    items->AddFoodToBag(1);  // 苹果, id 5
    PlaceInstance(7, 4);     // banana in the middle of two apples and the lettuce
    PlaceInstance(6, 1);
    PlaceInstance(12, 5);
    PlaceInstance(8, 2);
    PlaceInstance(17, 3);  // 金蛋
    for (auto& [plate, piece] : items->FoodItemDrags) piece->gameObject()->SetParent(content, false);

    items->InstantiateRewardGold(content);
    engine.RunFrames(3);
    ASSERT_EQ(items->RewardGoldDict.size(), 5u);
    ASSERT_EQ(items->RewardGoldList.size(), 5u);
    EXPECT_EQ(LabelText(7), "8");  // 2 + 3 boosters x 2
    EXPECT_EQ(LabelText(6), "3");
    EXPECT_EQ(LabelText(17), "9");
    RewardGold* bananaLabel = items->RewardGoldDict[7];
    EXPECT_EQ(bananaLabel->currentGold, 8);
    EXPECT_EQ(bananaLabel->gridIndex, 7);
    EXPECT_EQ(bananaLabel->gameObject()->parent(), content);
    EXPECT_EQ(bananaLabel->transform().localPosition().y, -430 - 100);
    EXPECT_EQ(bananaLabel->transform().localScale().x, 1.3f);

    RewardGold* goneLabel = items->RewardGoldDict[12];
    MergeOnBoard(12, 6);
    // The level-2 apple earns double; the banana lost one booster.
    EXPECT_EQ(LabelText(6), "6");
    EXPECT_EQ(LabelText(7), "6");
    EXPECT_EQ(items->RewardGoldDict.count(12), 0u);
    EXPECT_EQ(items->RewardGoldList.size(), 4u);
    EXPECT_FALSE(goneLabel->gameObject()->activeSelf());  // parked in the pool
    EXPECT_EQ(Impacts().CalculateAllFinalGold(), (std::map<int, int>{{6, 6}, {7, 6}, {8, 2}, {17, 9}}));

    auto saved = ReadSave(FileName::FoodInstanceData)["InstanceDict"];
    EXPECT_FALSE(saved.contains("1"));
    EXPECT_FALSE(saved.contains("5"));
    EXPECT_EQ(saved["6"]["itemName"], "苹果");
    EXPECT_EQ(saved["6"]["mergeLevel"], 2);
    EXPECT_EQ(saved["6"]["baseOut"], 6);
    EXPECT_EQ(ReadSave(FileName::FoodInstanceData)["NextInstanceId"], 7);
}

TEST_F(BoardDayTest, RefreshAroundAPlateTouchesOnlyItAndItsNeighbours) {
    items->AddFoodToBag(2);  // 香蕉, id 4
    PlaceInstance(7, 4);
    PlaceInstance(19, 2);
    items->InstantiateRewardGold(content);
    engine.RunFrames(3);
    EXPECT_EQ(LabelText(7), "2");
    PlaceInstance(6, 1);  // an apple arrives next to the banana
    items->RewardGoldDict[19]->rewardText->SetText("stale");
    items->RefreshGoldDisplayAround(6);
    EXPECT_EQ(LabelText(7), "4");
    EXPECT_EQ(LabelText(19), "stale");
    items->RefreshAllGoldDisplay();
    EXPECT_EQ(LabelText(19), "2");
}

TEST_F(BoardDayTest, LabelsAreMadeOnlyForFoodsWithAPiece) {
    PlaceInstance(7, 1);
    items->CurrentRoundFood[8] = 2;   // no piece yet
    items->CurrentRoundFood[9] = 99;  // no such food
    items->InstantiateRewardGold(content);
    engine.RunFrames(3);
    EXPECT_EQ(items->RewardGoldDict.size(), 1u);
    EXPECT_EQ(items->RewardGoldDict.count(7), 1u);
}

TEST_F(BoardDayTest, LabelWithoutTextIgnoresNewAmounts) {
    RewardGold* label = GameObject::Create("label")->AddComponent<RewardGold>();
    label->Init(5, 3);
    EXPECT_EQ(label->currentGold, 5);
    EXPECT_EQ(label->gridIndex, 3);
    label->UpdateGold(9);
    EXPECT_EQ(label->currentGold, 5);
}

}  // namespace
