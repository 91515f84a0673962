// What a day tells the player: the line with the day's gold and the rent still missing after each
// settlement, and the boost mark on the labels that neighbours raise.
#include "GameRunTest.h"
#include "engine/core/Platform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/RewardGold.h"
#include "ui/panels/SelectItemPanel.h"

namespace {

class DayResultTest : public GameRunTest {
  protected:
    // Every label shows its mark exactly when its food earns more than its base output.
    // Returns how many labels are raised.
    static int ExpectMarksFollowTheGoldRule() {
        FoodImpactSystem& impacts = *GameArch()->GetSystem<FoodImpactSystem>();
        int boosted = 0;
        for (auto& [plate, label] : Items().RewardGoldDict) {
            if (!label || !label->boostMark) {
                ADD_FAILURE() << "a label without its boost mark on plate " << plate;
                continue;
            }
            bool up = impacts.CalculateFinalGold(plate) > Items().FoodItemDrags.at(plate)->baseOut;
            boosted += up;
            EXPECT_EQ(label->boostMark->gameObject()->activeSelf(), up) << "plate " << plate;
        }
        return boosted;
    }
};

TEST_F(DayResultTest, TheLineTellsTheDaysGoldAndTheMissingRentForTwoSecondsWithoutTakingInput) {
    Platform::SeedRandom(4);
    Boot();
    StartDay();
    int before = Player().PlayerGold.Value();
    Click(Main()->startBtn);
    int total = Player().TotalRounds.Value();
    ASSERT_TRUE(RunUntil([total] { return Player().TotalRounds.Value() > total; }, 20));
    Text* text = Main()->dayResultText.get();
    ASSERT_NE(text, nullptr);
    GameObject* line = text->gameObject()->parent();
    EXPECT_TRUE(line->activeInHierarchy());
    int earned = Player().PlayerGold.Value() - before;
    int missing = std::max(0, Player().TargetGold.Value() - Player().PlayerGold.Value());
    EXPECT_EQ(text->text(), "今日收入 " + std::to_string(earned) + " 金币，距房租还差 " + std::to_string(missing));
    // The offer opens under it and takes a tap on its skip button through the line.
    ASSERT_TRUE(RunUntil([] { return Open<SelectItemPanel>() != nullptr; }, 2));
    RunSeconds(0.6f);
    SelectItemPanel* offer = Open<SelectItemPanel>();
    ASSERT_NE(offer, nullptr);
    GameObject* hit =
        EventSystem::Current().Raycast(RectConversions::ScreenCenterOf(offer->skipBtn->transform())).gameObject.get();
    while (hit && hit != offer->skipBtn->gameObject()) hit = hit->parent();
    EXPECT_EQ(hit, offer->skipBtn->gameObject());
    EXPECT_TRUE(line->activeInHierarchy());
    RunSeconds(1.5f);
    EXPECT_FALSE(line->activeInHierarchy());
}

TEST_F(DayResultTest, LabelsRaisedByNeighboursShowTheBoostAndLoseItWhenTheyGo) {
    Platform::SeedRandom(4);
    Boot();
    StartDay();
    int boosted = ExpectMarksFollowTheGoldRule();
    // Every swap of the first food with the others changes the neighbours; the marks follow.
    std::vector<int> plates;
    for (auto& [plate, piece] : Items().FoodItemDrags) plates.push_back(plate);
    ASSERT_GE(plates.size(), 2u);
    for (size_t i = 1; i < plates.size(); ++i) {
        DragPlate(plates[0], plates[i]);
        RunSeconds(1.0f);
        boosted += ExpectMarksFollowTheGoldRule();
    }
    EXPECT_GT(boosted, 0);  // the seed's first day puts a booster beside its food at some point
}

}  // namespace
