// The end of a level in the running game: the last day is settled for real, and when it is
// counted the gold is set to the case's amount, so the level's check sees exactly that gold
// against the rent. Then the panels are used through clicks, adverts included.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameRunTest.h"
#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/core/SaveFolder.h"
#include "engine/ui/Text.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"
#include "services/PlayAds.h"
#include "ui/panels/CollectEnoughMoneyPanel.h"
#include "ui/panels/CollectNoEnoughMoneyPanel.h"
#include "ui/panels/CollectedMoneyPanel.h"
#include "ui/panels/GameWinPanel.h"
#include "ui/panels/OverStroePanel.h"
#include "ui/panels/RestartPanel.h"

namespace {

// PlayLastDay brings the game to one of the two rent panels, and Press then walks through the
// panels as a player would. The tests compare three things along the way: the live model, the
// captured log and the saved data.
class LevelEndTest : public GameRunTest {
  protected:
    // The SDK outlives the fixture, so it is taken out here; otherwise a changed load time, as one
    // test below sets, could reach the next test.
    ~LevelEndTest() override { Adverts::SetSdk(nullptr); }

    // Boots and plays the last day of `level` with rent `target`; the check sees `gold`.
    void PlayLastDay(int level, int gold, int target) {
        Boot();
        // One remaining day makes the day started below the last of the level.
        Player().InitLevel(level, 1, target);
        StartDay();
        // When the days reach 0 the gold is overwritten, so whatever the day earned does not
        // matter. With 450 against a rent of 300 the level always ends on the paying panel.
        CustomUnRegister hook = Player().RemainingRounds.Register([gold](int left) {
            if (left == 0) Player().PlayerGold.SetValue(gold);
        });
        Click(Main()->startBtn);
        // Which panel opens depends on gold against rent, so the wait accepts either one; the test
        // then asks for the one it expects.
        ASSERT_TRUE(RunUntil(
            [] { return Open<CollectEnoughMoneyPanel>() || Open<CollectNoEnoughMoneyPanel>(); }, 20));
        // Without this the hook would set the gold again whenever the days next reach 0.
        hook.UnRegister();
        RunSeconds(0.6f);  // the panel comes in
    }
    // A click, then the exit animation and what follows it.
    void Press(Button* b) {
        Click(b);
        RunSeconds(0.5f);
    }
    // Counts food instances, not kinds, so one more piece of a food already owned raises it.
    static int Owned() { return static_cast<int>(Items().InstanceDic.InstanceDict.size()); }
    static std::optional<GameData> Saved() { return JsonSaveManager::LoadData<GameData>(FileName::GameData); }
    bool AdvertReady() const { return Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid); }
};

TEST_F(LevelEndTest, PayingTheRentStartsTheNextLevelWithThePlateUnlockPending) {
    // Here left is gold minus target: 450 - 300 = 150 and 40 - 40 = 0. The second case fixes the
    // comparison, since equal gold has to pay.
    struct Case {
        int level, gold, target, nextDays, nextTarget, left;
    } cases[] = {
        {3, 450, 300, 5, 320, 150}, {1, 40, 40, 4, 140, 0},  // exactly the rent is enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PlayLastDay(c.level, c.gold, c.target);
        auto* pay = Open<CollectEnoughMoneyPanel>();
        ASSERT_NE(pay, nullptr);
        EXPECT_TRUE(log.Has("[FoodItemSystem] 金币足够！玩家金币=" + std::to_string(c.gold) +
                            ", 目标金币=" + std::to_string(c.target)));
        EXPECT_EQ(pay->text_needMoney->text(), std::to_string(c.target));
        EXPECT_EQ(pay->text_btnNeedMoney->text(), std::to_string(c.target));
        EXPECT_EQ(pay->text_nextNeedMoney->text(), std::to_string(c.nextTarget));
        EXPECT_EQ(pay->text_nextRemainDay->text(), std::to_string(c.nextDays));
        EXPECT_TRUE(pay->text_nextNeedMoney->gameObject()->activeInHierarchy());
        EXPECT_FALSE(pay->wonView->activeInHierarchy());

        // The rent is taken by this click, not when the panel opens; the level itself changes only
        // on the next panel.
        Press(pay->btn_next);
        EXPECT_EQ(Player().PlayerGold.Value(), c.left);
        EXPECT_TRUE(log.Has("[CollectEnoughMoneyPanel] 扣除金币: " + std::to_string(c.target) +
                            ", 剩余: " + std::to_string(c.left)));
        EXPECT_EQ(Open<CollectEnoughMoneyPanel>(), nullptr);
        auto* paid = Open<CollectedMoneyPanel>();
        ASSERT_NE(paid, nullptr);
        EXPECT_EQ(paid->text_nextNeedMoney->text(), std::to_string(c.nextTarget));
        EXPECT_EQ(paid->text_nextRemainDay->text(), std::to_string(c.nextDays));
        EXPECT_TRUE(paid->text_nextRemainDay->gameObject()->activeInHierarchy());
        EXPECT_FALSE(paid->wonView->activeInHierarchy());
        EXPECT_EQ(paid->btnNextLabel->text(), "进入下一关");
        EXPECT_TRUE(Player().IsInSettlement);  // the rent is not saved on its own

        // Press has already run 0.5 seconds; this gives the second panel time to come in before it
        // is clicked.
        RunSeconds(0.3f);
        Press(paid->btn_next);
        EXPECT_EQ(Open<CollectedMoneyPanel>(), nullptr);
        EXPECT_EQ(Player().CurrentLevel.Value(), c.level + 1);
        EXPECT_EQ(Player().RemainingRounds.Value(), c.nextDays);
        EXPECT_EQ(Player().TargetGold.Value(), c.nextTarget);
        EXPECT_EQ(Player().CurrentRound.Value(), 0);
        EXPECT_TRUE(log.Has("[CollectedMoneyPanel] 进入第 " + std::to_string(c.level + 1) +
                            " 关，剩余天数: " + std::to_string(c.nextDays) +
                            "，目标金币: " + std::to_string(c.nextTarget)));
        // Read back from the save, to show that the settlement flag, the gold and the level were
        // stored and not only changed in memory.
        auto saved = Saved();
        EXPECT_FALSE(saved->isInSettlement);
        EXPECT_EQ(saved->playerGold, c.left);
        EXPECT_EQ(saved->currentLevel, c.level + 1);

        SelectItemPanel* offer = Open<SelectItemPanel>();
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->shouldUnlockGrid);
        // Finds the lowest plate still locked: with plates 0 and 1 open it would stop at 2. It is
        // noted before the offer is answered, because that is the plate expected to open.
        int nextPlate = 0;
        while (Player().IsGridUnlocked(nextPlate)) ++nextPlate;
        RunSeconds(0.5f);
        // Skipping the food must not lose the plate: it is unlocked although nothing was chosen.
        Press(offer->skipBtn);
        RunSeconds(1);
        EXPECT_TRUE(Player().IsGridUnlocked(nextPlate));
        EXPECT_TRUE(RunUntil([this] { return Serving(); }, 10));
        // Each case boots the game itself in PlayLastDay, so the running one has to be shut down
        // first.
        Shutdown();
    }
}

TEST_F(LevelEndTest, TheRentOfTheLastLevelWinsAndTheWinScreenStartsOver) {
    // Level 17 is the last one, and 3000 gold covers its rent of 2600.
    PlayLastDay(17, 3000, 2600);
    // Given so that the end of the test can show stars outliving the restart.
    Player().LuckStar.SetValue(2);
    // No next level is promised: the panels say that the stall is won.
    auto* pay = Open<CollectEnoughMoneyPanel>();
    EXPECT_FALSE(pay->text_nextNeedMoney->gameObject()->activeInHierarchy());
    EXPECT_FALSE(pay->text_nextRemainDay->gameObject()->activeInHierarchy());
    EXPECT_TRUE(pay->wonView->activeInHierarchy());
    EXPECT_EQ(pay->text_btnNeedMoney->text(), "2600");
    Press(pay->btn_next);
    RunSeconds(0.3f);
    auto* paid = Open<CollectedMoneyPanel>();
    EXPECT_FALSE(paid->text_nextNeedMoney->gameObject()->activeInHierarchy());
    EXPECT_FALSE(paid->text_nextRemainDay->gameObject()->activeInHierarchy());
    EXPECT_TRUE(paid->wonView->activeInHierarchy());
    EXPECT_EQ(paid->btnNextLabel->text(), "领取胜利");
    // The same button that leads to the next level elsewhere opens the win panel here, and the
    // level stays at 17.
    Press(paid->btn_next);
    EXPECT_TRUE(log.Has("[CollectedMoneyPanel] 游戏胜利！已达到 17 天"));
    auto* win = Open<GameWinPanel>();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(Open<SelectItemPanel>(), nullptr);
    EXPECT_EQ(Player().CurrentLevel.Value(), 17);
    EXPECT_EQ(Player().RemainingRounds.Value(), 0);
    EXPECT_FALSE(Saved()->isInSettlement);

    RunSeconds(0.3f);
    Press(win->restartButton);
    EXPECT_TRUE(log.Has("[GameWinPanel] 游戏胜利，重新开始游戏"));
    EXPECT_EQ(Open<GameWinPanel>(), nullptr);
    // From here every value is that of a new game: level 1, no gold, 3 days and a rent of 42. Only
    // the stars are carried over.
    EXPECT_EQ(Player().CurrentLevel.Value(), 1);
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Player().RemainingRounds.Value(), 3);
    EXPECT_EQ(Player().TargetGold.Value(), 42);
    EXPECT_EQ(Player().TotalRounds.Value(), 1);
    EXPECT_EQ(Player().GetUnlockedGrids(), PlayerModel::InitialGrids());
    EXPECT_EQ(Player().LuckStar.Value(), 2);
    EXPECT_TRUE(RunUntil([this] { return Serving(); }, 5));  // the first day begins at once
}

TEST_F(LevelEndTest, ClosingTheStallReportsTheLossAfterTheResetAndStartsOver) {
    PlayLastDay(5, 200, 340);
    // A star, a plate and a food are added so that the reset has something to keep or to take
    // away. The foods are counted after the addition, so a smaller count later proves that the
    // reset removed some.
    Player().LuckStar.SetValue(3);
    Player().UnlockGrid(0);
    Items().AddFoodToBag(5);
    int owned = Owned();
    auto* lost = Open<CollectNoEnoughMoneyPanel>();
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(log.Has("[FoodItemSystem] 金币不够！玩家金币=200, 目标金币=340"));
    EXPECT_EQ(lost->text_needMoney->text(), "340");

    Press(lost->btn_close);
    EXPECT_TRUE(log.Has("[CollectNoEnoughMoneyPanel] 选择闭店"));
    auto* over = Open<OverStroePanel>();
    ASSERT_NE(over, nullptr);
    // The report still says 200 gold although the model is already at 0 below, so its numbers must
    // be taken before the reset and handed to the panel.
    EXPECT_EQ(over->finalGoldText->text(), "200");
    EXPECT_EQ(over->targetGoldText->text(), "340");
    EXPECT_EQ(over->levelText->text(), "5");
    // Already reset while the report is shown.
    EXPECT_EQ(Player().CurrentLevel.Value(), 1);
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Player().GetUnlockedGrids(), PlayerModel::InitialGrids());
    EXPECT_FALSE(Player().IsInSettlement);
    EXPECT_EQ(Player().LuckStar.Value(), 3);
    EXPECT_LT(Owned(), owned);
    auto saved = Saved();
    EXPECT_EQ(saved->currentLevel, 1);
    EXPECT_FALSE(saved->isInSettlement);
    // The reset does not start a day by itself: the game waits in the settlement until the
    // report's button is pressed.
    EXPECT_EQ(State(), "GameSettlementState");

    RunSeconds(0.3f);
    Press(over->restartButton);
    EXPECT_TRUE(log.Has("[OverStroePanel] 点击重新开始按钮"));
    EXPECT_TRUE(Main()->LockHitBg[0]->activeSelf());  // the plate bought with a star is locked again
    EXPECT_TRUE(RunUntil([this] { return Serving(); }, 5));
    EXPECT_EQ(Player().RemainingRounds.Value(), 3);
}

TEST_F(LevelEndTest, WatchingTheAdvertToItsRewardGoesOnToTheNextLevelWithoutGold) {
    PlayLastDay(5, 200, 340);
    // A click before the advert is ready would only ask for a load, as the next test shows.
    ASSERT_TRUE(RunUntil([this] { return AdvertReady(); }, 5));
    // Plates, foods, stars and the watch count are noted now, since this way out must leave all
    // four as they are.
    std::vector<int> plates = Player().GetUnlockedGrids();
    int owned = Owned(), stars = Player().LuckStar.Value(), watched = Player().TodayAdWatchCount.Value();
    auto* lost = Open<CollectNoEnoughMoneyPanel>();
    Click(lost->btn_lookads);
    LocalRewardedVideoSdk* ads = Adverts::Local();
    ASSERT_TRUE(ads->IsShowing());
    // Three seconds in, the advert has not reached its reward, so neither the panel nor the gold
    // may have changed.
    RunSeconds(3);
    EXPECT_EQ(Open<CollectNoEnoughMoneyPanel>(), lost);  // nothing happens before the reward
    EXPECT_EQ(Player().PlayerGold.Value(), 200);

    ASSERT_TRUE(RunUntil([ads] { return ads->view()->finished(); }, 3));
    // The reward takes effect when the finished advert is closed.
    Press(ads->view()->closeButton);
    EXPECT_TRUE(log.Has("广告奖励"));
    EXPECT_TRUE(log.Has("[CollectNoEnoughMoneyPanel] 选择看广告"));
    EXPECT_TRUE(
        log.Has("[CollectNoEnoughMoneyPanel] 看广告后金币清零，进入第 6 关，剩余天数: 5，目标金币: 500"));
    EXPECT_EQ(Open<CollectNoEnoughMoneyPanel>(), nullptr);
    // The 200 gold is lost in place of the unpaid rent of 340, and the level still goes from 5 to
    // 6.
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Player().CurrentLevel.Value(), 6);
    EXPECT_EQ(Player().RemainingRounds.Value(), 5);
    EXPECT_EQ(Player().TargetGold.Value(), 500);
    EXPECT_FALSE(Saved()->isInSettlement);
    EXPECT_EQ(Owned(), owned);
    EXPECT_EQ(Player().GetUnlockedGrids(), plates);
    EXPECT_EQ(Player().LuckStar.Value(), stars);             // no star for this advert
    EXPECT_EQ(Player().TodayAdWatchCount.Value(), watched);  // nor does it count
    // The offer with the plate unlock comes as it does after paying.
    SelectItemPanel* offer = Open<SelectItemPanel>();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->shouldUnlockGrid);
}

TEST_F(LevelEndTest, AnAdvertNotLoadedOrSkippedLeavesThePanelAsItWas) {
    // Set before the game boots, so that no advert can become ready while the first half of the
    // test runs.
    Adverts::Local()->SetLoadSeconds(1000);
    PlayLastDay(5, 200, 340);
    auto* lost = Open<CollectNoEnoughMoneyPanel>();
    // Loads may already have been logged, so only the difference made by the click is compared.
    int loads = log.Count("视频缓存");
    Click(lost->btn_lookads);
    RunSeconds(1);
    EXPECT_FALSE(Adverts::Local()->IsShowing());
    // Clicking with no advert ready asks for one more load and changes nothing else.
    EXPECT_EQ(log.Count("视频缓存"), loads + 1);
    EXPECT_EQ(Open<CollectNoEnoughMoneyPanel>(), lost);
    EXPECT_EQ(Player().CurrentLevel.Value(), 5);
    EXPECT_EQ(Player().PlayerGold.Value(), 200);

    // Now one comes, and is skipped before its reward.
    Adverts::Local()->SetLoadSeconds(0.5f);
    ASSERT_TRUE(RunUntil([this] { return AdvertReady(); }, 2));
    Click(lost->btn_lookads);
    ASSERT_TRUE(Adverts::Local()->IsShowing());
    RunSeconds(1);
    // Skipping closes the advert without the reward, so the log has the closing line but not the
    // reward line.
    Press(Adverts::Local()->view()->skipButton);
    EXPECT_TRUE(log.Has("广告关闭"));
    EXPECT_FALSE(log.Has("广告奖励"));
    EXPECT_EQ(Open<CollectNoEnoughMoneyPanel>(), lost);
    EXPECT_EQ(Player().CurrentLevel.Value(), 5);
    EXPECT_EQ(Player().PlayerGold.Value(), 200);
    // The settlement stays open, which is why the player can still choose the other button.
    EXPECT_TRUE(Player().IsInSettlement);
    // The other way out still works.
    Press(lost->btn_close);
    EXPECT_NE(Open<OverStroePanel>(), nullptr);
}

TEST_F(LevelEndTest, TheMenusRestartResetsTheGameAndItsCloseButtonChangesNothing) {
    Boot();
    // Level, days, rent, gold, stars, plates and foods are all moved away from a new game, so that
    // both answers can be told apart.
    Player().InitLevel(4, 5, 270);
    Player().AddGold(77);
    Player().LuckStar.SetValue(2);
    Player().UnlockGrid(0);
    Items().AddFoodToBag(5);
    int owned = Owned();
    auto* menu = Open<GameSelectPanel>();
    Click(menu->restartBtn);
    RunSeconds(0.6f);
    auto* restart = Open<RestartPanel>();
    ASSERT_NE(restart, nullptr);
    // The close button is tried first, on the changed state, and must leave level, gold and foods
    // alone.
    Press(restart->closeButton);
    EXPECT_EQ(Open<RestartPanel>(), nullptr);
    EXPECT_EQ(Player().CurrentLevel.Value(), 4);
    EXPECT_EQ(Player().PlayerGold.Value(), 77);
    EXPECT_EQ(Owned(), owned);

    Click(menu->restartBtn);
    RunSeconds(0.6f);
    Press(Open<RestartPanel>()->restartButton);
    EXPECT_TRUE(log.Has("[RestartPanel] 重新开始游戏"));
    EXPECT_EQ(Open<RestartPanel>(), nullptr);
    // Compares pointers: it must be the same menu object, not one opened again.
    EXPECT_EQ(Open<GameSelectPanel>(), menu);  // the menu stays
    EXPECT_EQ(State(), "GameReadyState");
    EXPECT_EQ(Player().CurrentLevel.Value(), 1);
    EXPECT_EQ(Player().RemainingRounds.Value(), 3);
    EXPECT_EQ(Player().TargetGold.Value(), 42);
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Player().GetUnlockedGrids(), PlayerModel::InitialGrids());
    EXPECT_LT(Owned(), owned);
    EXPECT_EQ(Player().LuckStar.Value(), 2);
    EXPECT_EQ(Saved()->currentLevel, 1);
    // Starting a day from the menu shows that the reset game can be played.
    StartDay();
}

TEST_F(LevelEndTest, AStopOnTheRentPanelsPlaysTheLastDayAgain) {
    // The stop comes once before the rent is paid and once after it, and both must roll back to
    // the same point.
    for (bool paid : {false, true}) {
        SCOPED_TRACE(paid);
        Boot();
        // 120 is stored as the gold from before the last day. PlayLastDay boots from this save,
        // and this is the amount the rollback has to return to.
        Player().PlayerGold.SetValue(120);
        Player().SavePlayerData();
        Shutdown();
        PlayLastDay(3, 450, 300);
        if (paid) {
            Press(Open<CollectEnoughMoneyPanel>()->btn_next);
            ASSERT_NE(Open<CollectedMoneyPanel>(), nullptr);
        }
        // Stops the game while the settlement is still open, so the next Boot finds it unfinished.
        Shutdown();

        Boot();
        EXPECT_EQ(Player().PlayerGold.Value(), 120);
        EXPECT_EQ(Player().CurrentLevel.Value(), 3);
        EXPECT_EQ(Player().RemainingRounds.Value(), 1);
        EXPECT_FALSE(Player().IsInSettlement);
        // The saved gold is 450 in both rounds. After paying, the model held 450 - 300 = 150, but
        // that amount was not saved, so the rollback never sees it. The day goes from 0 back to 1
        // and can be played again.
        EXPECT_TRUE(log.Has("[PlayerModel] 检测到未完成的结算！回滚金币: 450 -> 120, 天数+1: 0 -> 1"));
        StartDay();
        Shutdown();
        // The second round would otherwise find the first round's rollback line and pass without
        // its own.
        log.Clear();
    }
}

// Every way out of a level reaches the disk as one step: the guard cleared together with the
// next level (and, when the stall is closed, with the foods back at the start), never a saved
// state that is out of the settlement with no days left, which a restart would end again.
TEST_F(LevelEndTest, EachWayOutOfALevelReachesTheDiskAsOneStep) {
    enum Way { Pay, CloseStall, Advert };
    for (Way way : {Pay, CloseStall, Advert}) {
        SCOPED_TRACE(way);
        // With a rent of 340, 450 gold leads to the paying panel; 200 leads to the other one,
        // where the remaining two ways begin.
        PlayLastDay(5, way == Pay ? 450 : 200, 340);
        if (way == Advert) {
            ASSERT_TRUE(RunUntil([this] { return AdvertReady(); }, 5));
        }
        std::mutex m;
        std::vector<std::vector<SaveChange>> steps;
        SaveFolder::Hooks hooks;
        // Copies each step as it is stored, with all its changes together. The lock covers the
        // case that the saving runs on another thread.
        hooks.onStep = [&](const std::vector<SaveChange>& step) {
            std::lock_guard lock(m);
            steps.push_back(step);
        };
        // Saves still waiting from the day are written before the hook is set, so that the
        // recorded steps belong to the way out alone.
        JsonSaveManager::Flush();
        SaveFolder::SetHooks(hooks);
        if (way == Pay) {
            Press(Open<CollectEnoughMoneyPanel>()->btn_next);
            Press(Open<CollectedMoneyPanel>()->btn_next);
        } else if (way == CloseStall) {
            Press(Open<CollectNoEnoughMoneyPanel>()->btn_close);
        } else {
            Click(Open<CollectNoEnoughMoneyPanel>()->btn_lookads);
            LocalRewardedVideoSdk* ads = Adverts::Local();
            // The view is tested first because it may still be null in the first frames after the
            // click.
            ASSERT_TRUE(RunUntil([ads] { return ads->view() && ads->view()->finished(); }, 8));
            Press(ads->view()->closeButton);
        }
        // The last saves must be written while the hook still records them. The hook is cleared
        // right after, before the vector and the mutex it refers to go out of scope.
        JsonSaveManager::Flush();
        SaveFolder::SetHooks({});

        int ends = 0;
        for (auto& step : steps) {
            // Both are empty again for every step, so foods written one step earlier or later do
            // not count as saved together with the game data.
            std::optional<nlohmann::json> game, foods;
            for (auto& change : step) {
                // The JSON text starts after the first three bytes of the stored data, and parsing
                // from the beginning would not give the same text.
                auto j = nlohmann::json::parse(change.bytes.substr(3));
                if (change.name == FileName::GameData) game = j;
                if (change.name == FileName::FoodInstanceData) foods = j;
            }
            if (!game) continue;
            // Out of the settlement with 0 days left is the one combination that must never be
            // stored, in any step.
            EXPECT_FALSE(!(*game)["isInSettlement"].get<bool>() && (*game)["remainingRounds"].get<int>() <= 0)
                << game->dump();
            // A step with the flag still set has not left the level yet; only those that clear it
            // are counted and examined.
            if ((*game)["isInSettlement"].get<bool>()) continue;
            ++ends;
            // Paying and the advert go from level 5 to 6; closing the stall goes back to 1.
            EXPECT_EQ((*game)["currentLevel"], way == CloseStall ? 1 : 6);
            if (way == CloseStall) {
                // Otherwise a stop between two steps could leave a new game with the old foods.
                EXPECT_TRUE(foods.has_value());
            }
        }
        // Exactly one step may clear the flag: 0 would mean the way out was not saved, 2 that it
        // was split.
        EXPECT_EQ(ends, 1);
        Shutdown();
        log.Clear();
    }
}

}  // namespace
