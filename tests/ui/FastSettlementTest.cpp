// The fast settlement switch of the settings: the day's start and its settlement take half the
// time and pay the same gold in the same order; the switch is saved with the others.
#include "GameRunTest.h"
#include "engine/core/Platform.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"
#include "ui/panels/EditorPanel.h"
#include "ui/panels/SelectItemPanel.h"

namespace {

class FastSettlementTest : public GameRunTest {
  protected:
    struct Day {
        float start = 0, settlement = 0;  // real seconds: the day's start show, the settlement
        int gold = 0;
        std::vector<int> credits;  // the gold of each label as it reached the counter
    };

    // One seeded day from the menu: the start show up to the player's turn, then the settlement
    // up to the day being counted.
    Day PlayOneDay(bool fast) {
        Platform::SeedRandom(11);
        Boot();
        Player().fastSettlement = fast;
        Day day;
        std::vector<int>* credits = &day.credits;
        int last = Player().PlayerGold.Value();
        Player().PlayerGold.Register([credits, &last](int gold) {
            credits->push_back(gold - last);
            last = gold;
        });
        Click(Open<GameSelectPanel>()->startBtn);
        RunUntil([] { return Items().fsmManager->CurrentNodeName() == "GameShowAniState"; }, 5);
        float t0 = Engine::Current()->unscaledTime();
        EXPECT_TRUE(RunUntil([this] { return Serving(); }, 10));
        day.start = Engine::Current()->unscaledTime() - t0;
        Click(Main()->startBtn);
        RunUntil([] { return Items().fsmManager->CurrentNodeName() == "GameSettlementState"; }, 5);
        float t1 = Engine::Current()->unscaledTime();
        int total = Player().TotalRounds.Value();
        EXPECT_TRUE(RunUntil([total] { return Player().TotalRounds.Value() > total; }, 20));
        day.settlement = Engine::Current()->unscaledTime() - t1;
        day.gold = Player().PlayerGold.Value();
        EXPECT_FLOAT_EQ(Engine::Current()->timeScale(), 1.0f);  // the offer that follows runs as usual
        Shutdown();
        std::filesystem::remove_all(Platform::DataDirectory());
        std::filesystem::create_directories(Platform::DataDirectory());
        return day;
    }
};

TEST_F(FastSettlementTest, HalvesTheDaysStartAndSettlementWithTheSameGold) {
    Day normal = PlayOneDay(false);
    Day fast = PlayOneDay(true);
    ASSERT_GT(normal.gold, 0);
    EXPECT_EQ(fast.gold, normal.gold);
    EXPECT_EQ(fast.credits, normal.credits);
    // Half the time, give or take the frame on which each end is noticed.
    EXPECT_NEAR(fast.start, normal.start / 2, 2.0f / 60);
    EXPECT_NEAR(fast.settlement, normal.settlement / 2, 2.0f / 60);
}

TEST_F(FastSettlementTest, TheSwitchIsOffForANewPlayerAndSavedWithTheOthers) {
    Boot();
    EXPECT_FALSE(Player().fastSettlement);
    UIManager::Instance()->ShowUI<EditorPanel>(EditorPanelData{});
    RunSeconds(0.5f);
    auto* settings = Open<EditorPanel>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->ima_fast, nullptr);
    EXPECT_FALSE(settings->ima_fast->gameObject()->activeSelf());
    Click(settings->fastBtn.get());
    RunSeconds(0.2f);
    EXPECT_TRUE(Player().fastSettlement);
    EXPECT_TRUE(settings->ima_fast->gameObject()->activeSelf());
    EXPECT_TRUE(JsonSaveManager::LoadData<GameData>(FileName::GameData)->fastSettlement);
    Shutdown();

    Boot();
    EXPECT_TRUE(Player().fastSettlement);
    EXPECT_TRUE(Player().soundSwitch);
    EXPECT_TRUE(Player().musicSwitch);
}

}  // namespace
