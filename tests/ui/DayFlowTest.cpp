// A day played through the real game, headless, from the menu: the draw, a merge and a swap by
// drag and drop, the settlement by the start button, what reaches the player's gold and the save,
// the day count, the offer and the next day.
#include <set>

#include "GameRunTest.h"
#include "engine/ui/Text.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/RewardGold.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"
#include "ui/panels/TopViewPanel.h"

namespace {

class DayFlowTest : public GameRunTest {
  protected:
    static std::string LabelText(int plate) {
        RewardGold* label = Items().RewardGoldDict.at(plate).get();
        return label ? label->rewardText->text() : "<gone>";
    }
    static int FinalGold(int plate) {
        return GameArch()->GetSystem<FoodImpactSystem>()->CalculateFinalGold(plate);
    }
    // The plate of the first piece showing this food.
    static int PlateOf(const std::string& name, int skip = -1) {
        for (auto& [plate, piece] : Items().FoodItemDrags)
            if (piece && piece->itemName == name && plate != skip) return plate;
        return -1;
    }
};

TEST_F(DayFlowTest, ADayFromTheMenuToTheNextDay) {
    Boot();
    Items().AddFoodToBag(1);  // a second apple, to merge with the first
    StartDay();
    FoodItemSystem& items = Items();
    EXPECT_EQ(Playing("main1", true), 1);  // the board's music, not the menu's
    EXPECT_EQ(Playing("main", true), 0);

    // Six owned foods on six distinct unlocked plates, each item on its plate with its label.
    ASSERT_EQ(items.CurrentRoundFood.size(), 6u);
    std::set<int> instances;
    for (auto& [plate, id] : items.CurrentRoundFood) {
        EXPECT_TRUE(Player().IsGridUnlocked(plate)) << plate;
        instances.insert(id);
        FoodItemDrag* piece = items.FoodItemDrags.at(plate);
        Vector3 at = piece->transform().localPosition();
        EXPECT_EQ(Vector2(at.x, at.y), items.GetGridPos(plate)) << plate;
        EXPECT_EQ(LabelText(plate), std::to_string(FinalGold(plate))) << plate;
    }
    EXPECT_EQ(instances.size(), 6u);
    EXPECT_EQ(items.RewardGoldList.size(), 6u);

    // Two apples merge into one level-2 apple on the target plate, with one label.
    int from = PlateOf("苹果"), to = PlateOf("苹果", from);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    DragPlate(from, to, [&] {
        // While dragging, exactly the plate of the other apple lights up.
        for (int plate = 0; plate < 20; ++plate)
            EXPECT_EQ(Main()->MergeHitBg[plate]->activeSelf(), plate == to) << plate;
    });
    for (int plate = 0; plate < 20; ++plate) EXPECT_FALSE(Main()->MergeHitBg[plate]->activeSelf());
    EXPECT_EQ(Playing("merge"), 1);
    EXPECT_EQ(items.CurrentRoundFood.count(from), 0u);
    EXPECT_EQ(items.FoodItemDrags.count(from), 0u);
    EXPECT_EQ(items.RewardGoldDict.count(from), 0u);
    EXPECT_EQ(items.RewardGoldList.size(), 5u);
    FoodItemDrag* merged = items.FoodItemDrags.at(to);
    EXPECT_EQ(merged->mergeLevel, 2);
    EXPECT_EQ(items.GetFoodInstance(items.CurrentRoundFood.at(to))->mergeLevel, 2);
    EXPECT_EQ(LabelText(to), std::to_string(FinalGold(to)));
    EXPECT_TRUE(log.Has("[融合] 完成融合动画，新实例ID: " + std::to_string(items.CurrentRoundFood.at(to))));
    EXPECT_EQ(items.InstanceDic.InstanceDict.size(), 5u);

    // A carrot dropped on the bread swaps places; each label stays with its food.
    int carrot = PlateOf("胡萝卜"), bread = PlateOf("面包");
    RewardGold* carrotLabel = items.RewardGoldDict.at(carrot);
    RewardGold* breadLabel = items.RewardGoldDict.at(bread);
    int carrotId = items.CurrentRoundFood.at(carrot);
    DragPlate(carrot, bread);
    EXPECT_EQ(items.CurrentRoundFood.at(bread), carrotId);
    EXPECT_EQ(items.RewardGoldDict.at(bread).get(), carrotLabel);
    EXPECT_EQ(items.RewardGoldDict.at(carrot).get(), breadLabel);
    EXPECT_EQ(carrotLabel->gridIndex, bread);
    Vector2 carrotAt = items.FoodItemDrags.at(bread)->transform().anchoredPosition();
    EXPECT_EQ(carrotLabel->transform().anchoredPosition(), carrotAt + Vector2(0, -100));
    for (auto& [plate, label] : items.RewardGoldDict)
        EXPECT_EQ(LabelText(plate), std::to_string(FinalGold(plate)));

    // The start button settles the day: every label's gold reaches the player and the save.
    int dayGold = 0;
    for (auto& [plate, label] : items.RewardGoldDict) dayGold += label->currentGold;
    Click(Main()->startBtn);
    EXPECT_EQ(State(), "GameSettlementState");
    ASSERT_TRUE(RunUntil([] { return Open<SelectItemPanel>() != nullptr; }, 15));
    EXPECT_EQ(Player().PlayerGold.Value(), dayGold);
    auto saved = JsonSaveManager::LoadData<GameData>(FileName::GameData);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->playerGold, dayGold);
    EXPECT_FALSE(saved->isInSettlement);
    TopViewPanel* top = Open<TopViewPanel>();
    EXPECT_EQ(top->currentMoneyText->text(), std::to_string(dayGold));
    // The day is counted.
    EXPECT_EQ(Player().RemainingRounds.Value(), 2);
    EXPECT_EQ(Player().TotalRounds.Value(), 2);
    EXPECT_EQ(top->remainDayText->text(), "2");
    EXPECT_TRUE(items.CurrentRoundFood.empty());
    EXPECT_TRUE(items.RewardGoldDict.empty());
    EXPECT_TRUE(log.Has("[FoodItemSystem] 当前回合数据已清理"));

    // Taking the first offered food adds it to the bag, then the next day is served.
    SelectItemPanel* offer = Open<SelectItemPanel>();
    ASSERT_FALSE(offer->currentFoods.empty());
    std::string picked = offer->currentFoods[0].itemName;
    Click(offer->selectBtn[0]);
    Click(offer->confirmBtn);
    EXPECT_TRUE(log.Has("[SelectItemPanel] 确认选择食物: " + picked));
    EXPECT_EQ(items.InstanceDic.InstanceDict.size(), 6u);
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));
    EXPECT_EQ(Open<SelectItemPanel>(), nullptr);
    EXPECT_EQ(items.CurrentRoundFood.size(), 6u);
    EXPECT_EQ(items.RewardGoldDict.size(), 6u);
}

// Before the foods are in place, the player may not act: start, return and the plate locks refuse.
TEST_F(DayFlowTest, NothingIsAcceptedWhileTheFoodsMoveIn) {
    Boot();
    Click(Open<GameSelectPanel>()->startBtn);
    ASSERT_TRUE(RunUntil([] { return State() == "GameMoveFoodState"; }, 5));
    ASSERT_FALSE(Main()->CanOperate());
    Main()->OnStartBtn();
    EXPECT_TRUE(log.Has("[MainViewPanel] 当前不可操作，请等待准备完成"));
    EXPECT_EQ(State(), "GameMoveFoodState");
    EXPECT_TRUE(RunUntil([this] { return Serving(); }, 5));
}

// A second finger on the board while one food is dragged moves nothing: a food held by the first
// finger cannot be dropped onto a food the second one carries, or the two would share a plate.
TEST_F(DayFlowTest, ASecondFingerDoesNotDragWhileAFoodIsDragged) {
    Boot();
    StartDay();
    std::vector<int> foods;
    int empty = -1;
    for (int plate : Player().GetUnlockedGrids()) {
        if (Items().FoodItemDrags.count(plate) && Items().FoodItemDrags.at(plate))
            foods.push_back(plate);
        else if (empty < 0)
            empty = plate;
    }
    ASSERT_GE(foods.size(), 2u);
    ASSERT_GE(empty, 0);
    const int a = foods[0], b = foods[1];
    std::set<int> before;
    for (auto& [plate, piece] : Items().FoodItemDrags)
        if (piece) before.insert(piece->instanceId);
    auto centre = [](RectTransform& r) { return RectConversions::ScreenCenterOf(r); };
    Vector2 pa = centre(Items().FoodItemDrags.at(a)->transform());
    Vector2 pb = centre(Items().FoodItemDrags.at(b)->transform());
    Vector2 pe = centre(Main()->slots.at(empty)->transform());
    EventSystem& input = EventSystem::Current();
    // Finger 0 takes the first food; finger 1 takes the second; finger 0 drops onto the second
    // food's plate; finger 1 drops onto an empty plate.
    input.QueuePointerDown(pa, 0, 0);
    input.QueuePointerMove(pa + Vector2{20, 20}, 0, 2);
    input.QueuePointerDown(pb, 1, 4);
    input.QueuePointerMove(pb + Vector2{20, 20}, 1, 6);
    input.QueuePointerMove(pb, 0, 8);
    input.QueuePointerUp(pb, 0, 10);
    input.QueuePointerMove(pe, 1, 12);
    input.QueuePointerUp(pe, 1, 14);
    RunSeconds(1.5f);

    std::set<int> after;
    for (auto& [plate, piece] : Items().FoodItemDrags) {
        ASSERT_TRUE(piece) << "plate " << plate;
        EXPECT_EQ(piece->GetCurrentGridIndex(), plate);
        EXPECT_TRUE(after.insert(piece->instanceId).second) << "food " << piece->instanceId << " twice";
        EXPECT_NEAR(centre(piece->transform()).x, centre(Main()->slots.at(plate)->transform()).x, 1.0f);
        EXPECT_NEAR(centre(piece->transform()).y, centre(Main()->slots.at(plate)->transform()).y, 1.0f);
    }
    // Only the first finger's drop happened: a swap keeps every food, a merge makes one of two.
    EXPECT_TRUE(after == before || after.size() == before.size() - 1);
    EXPECT_FALSE(Items().FoodItemDrags.count(empty) && Items().FoodItemDrags.at(empty));
}

}  // namespace
