// A settlement cut short by closing the game: the next start of the game on the same saves gives
// back the gold from before the settlement, and the day only when the settlement had counted it.
#include "GameRunTest.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"

namespace {

class SettlementRestartTest : public GameRunTest {};

TEST_F(SettlementRestartTest, ClosingDuringTheAnimationsRollsTheGoldBack) {
    Boot();
    Player().AddGold(25);
    StartDay();
    Click(Main()->startBtn);
    // Into the gold's flight: some labels have reached the counter and were credited.
    ASSERT_TRUE(RunUntil([] { return Player().PlayerGold.Value() > 25; }, 10));
    ASSERT_TRUE(JsonSaveManager::LoadData<GameData>(FileName::GameData)->isInSettlement);
    Shutdown();

    Boot();
    EXPECT_EQ(Player().PlayerGold.Value(), 25);
    EXPECT_EQ(Player().RemainingRounds.Value(), 3);  // the day had not been counted yet
    EXPECT_FALSE(Player().IsInSettlement);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Info, "[PlayerModel] 检测到未完成的结算！回滚金币: "));
    auto saved = JsonSaveManager::LoadData<GameData>(FileName::GameData);
    EXPECT_EQ(saved->playerGold, 25);
    EXPECT_FALSE(saved->isInSettlement);
    // The day is played again.
    StartDay();
    EXPECT_FALSE(Items().CurrentRoundFood.empty());
}

TEST_F(SettlementRestartTest, ClosingAtTheLevelEndGivesTheCountedDayBack) {
    Boot();
    Player().RemainingRounds.SetValue(1);
    StartDay();
    Click(Main()->startBtn);
    // The last day is counted and the level is over; the rent panels would take the choice now.
    ASSERT_TRUE(RunUntil([] { return Player().RemainingRounds.Value() == 0; }, 15));
    RunSeconds(0.5f);
    int earned = Player().PlayerGold.Value();
    EXPECT_GT(earned, 0);
    EXPECT_TRUE(log.Has("[FoodItemSystem] 金币不够！玩家金币=" + std::to_string(earned) + ", 目标金币=42"));
    Shutdown();

    Boot();
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Player().RemainingRounds.Value(), 1);
    EXPECT_TRUE(log.Has("[PlayerModel] 检测到未完成的结算！回滚金币: " + std::to_string(earned) +
                        " -> 0, 天数+1: 0 -> 1"));
}

}  // namespace
