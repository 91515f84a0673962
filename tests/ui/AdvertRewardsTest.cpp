// What rewarded adverts pay for while serving: luck stars within the daily limit, plates unlocked
// with a star, and a new offer of foods in the selection.
#include "GameRunTest.h"
#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/core/Platform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/board/SlotLock.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"
#include "services/PlayAds.h"
#include "ui/panels/GetLuckStarPanel.h"
#include "ui/panels/UnLockFoodSlotPanel.h"

namespace {

// The tests run a booted game on a serving day and earn or spend advert rewards through its own
// buttons. SetUp fixes the clock shortly before midnight and waits until an advert is loaded. A
// test then opens a panel, clicks its advert button and calls WatchAdvert, which needs an advert
// already on screen. Results are read from the player data, the save file, the panels and the log.
// The clock and the advert SDK are global, so the destructor resets both.
class AdvertRewardsTest : public GameRunTest {
  protected:
    void SetUp() override {
        // Set before Boot, so that any date read during start-up already comes from this clock.
        Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 5, 1, 23, 50, 0}));
        Boot();
        StartDay();
        ASSERT_TRUE(RunUntil([] { return Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid); }, 5));
    }
    ~AdvertRewardsTest() override {
        // The game shuts down first, while the clock and SDK it ran with are still in place.
        Shutdown();
        Platform::SetClock(nullptr);
        Adverts::SetSdk(nullptr);
    }
    // The 0.6 s let a panel opened or closed by the click settle. Tests that check the state right
    // after a press use Click instead.
    void Press(Button* b) {
        Click(b);
        RunSeconds(0.6f);
    }
    // The advert asked for plays to its end and is closed with a click.
    void WatchAdvert() {
        LocalRewardedVideoSdk* ads = Adverts::Local();
        ASSERT_TRUE(ads->IsShowing());
        ASSERT_TRUE(RunUntil([ads] { return ads->view()->finished(); }, 6));
        Press(ads->view()->closeButton);
        // Waits for the next advert to load, so a caller can ask for another one straight away.
        ASSERT_TRUE(RunUntil([] { return Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid); }, 5));
    }
    GetLuckStarPanel* OpenLuckStars() {
        Press(Main()->luckStarBtn);
        return Open<GetLuckStarPanel>();
    }
    UnLockFoodSlotPanel* TapLock(int plate) {
        Press(Main()->LockHitBg[plate]->GetComponent<SlotLock>()->lockButton);
        return Open<UnLockFoodSlotPanel>();
    }
};

TEST_F(AdvertRewardsTest, TheLastAdvertOfTheDayPaysItsStarAndTheNextDayStartsAgain) {
    Player().CheckAndResetDailyAdCount();  // today's count
    // 19 of 20 adverts watched leaves 20 - 19 = 1, shown as "1/20".
    Player().TodayAdWatchCount.SetValue(19);
    Player().SavePlayerData();
    GetLuckStarPanel* panel = OpenLuckStars();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->descText->text(), "观看广告可获得1颗幸运星");
    EXPECT_EQ(panel->remainCountText->text(), "1/20");
    EXPECT_TRUE(panel->watchAdBtn->interactable());

    Click(panel->watchAdBtn);
    WatchAdvert();
    EXPECT_EQ(Open<GetLuckStarPanel>(), nullptr);
    EXPECT_EQ(Player().LuckStar.Value(), 1);
    EXPECT_EQ(Player().TodayAdWatchCount.Value(), 20);
    // Reads the file back: the reward must be saved when it is paid, not at the end of the day.
    auto saved = JsonSaveManager::LoadData<GameData>(FileName::GameData);
    EXPECT_EQ(saved->luckStar, 1);
    EXPECT_EQ(saved->todayAdWatchCount, 20);
    EXPECT_EQ(Main()->luckStarCntText->text(), "1");

    panel = OpenLuckStars();
    EXPECT_EQ(panel->remainCountText->text(), "0/20");
    EXPECT_FALSE(panel->watchAdBtn->interactable());
    // Calls the handler past the button's disabled state, because the handler must refuse by
    // itself: it logs a line and shows no advert.
    panel->watchAdBtn->onClick.Invoke();  // a press that still arrives
    EXPECT_TRUE(log.Has("[GetLuckStarPanel] 今日广告次数已用完"));
    EXPECT_FALSE(Adverts::Local()->IsShowing());
    Press(panel->closeBtn);
    EXPECT_EQ(Open<GetLuckStarPanel>(), nullptr);

    // Only 11 minutes after 23:50 but on a new date, so the count resets by calendar day, without
    // a restart.
    Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 5, 2, 0, 1, 0}));
    panel = OpenLuckStars();
    EXPECT_EQ(panel->remainCountText->text(), "20/20");
    EXPECT_TRUE(panel->watchAdBtn->interactable());
}

TEST_F(AdvertRewardsTest, AStarUnlocksATappedPlateAtOnceWithItsAnimation) {
    Player().LuckStar.SetValue(2);
    int rents = Player().RentPaidCount.Value();
    UnLockFoodSlotPanel* panel = TapLock(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.Has("[SlotLock] 点击格子 0 的锁"));
    EXPECT_EQ(panel->gridIndex, 0);
    EXPECT_EQ(panel->costText->text(), "1");
    EXPECT_EQ(panel->descText->text(), "每完成 1 次交租，\n即可解锁该餐盘哦~");

    // The star, the unlocked plate and the closed panel are due on the click itself; the
    // completion line must come only once the animation has run.
    Click(panel->unlockBtn);
    EXPECT_EQ(Open<UnLockFoodSlotPanel>(), nullptr);  // closed at once
    EXPECT_EQ(Player().LuckStar.Value(), 1);
    EXPECT_TRUE(Player().IsGridUnlocked(0));
    EXPECT_TRUE(log.Has("[UnLockFoodSlotPanel] 消耗 1 幸运星解锁格子 0"));
    EXPECT_FALSE(log.Has("[UnLockFoodSlotPanel] 格子 0 解锁完成"));
    RunSeconds(0.85f);
    EXPECT_TRUE(log.Has("[UnLockFoodSlotPanel] 格子 0 解锁完成"));
    EXPECT_FALSE(Main()->LockHitBg[0]->activeSelf());
    // Paying with a star must not count as a paid rent.
    EXPECT_EQ(Player().RentPaidCount.Value(), rents);
    EXPECT_EQ(JsonSaveManager::LoadData<GameData>(FileName::GameData)->luckStar, 1);
}

TEST_F(AdvertRewardsTest, WithoutAStarTheLuckStarPanelComesAboveAndItsStarUnlocksThePlate) {
    UnLockFoodSlotPanel* unlock = TapLock(1);
    ASSERT_NE(unlock, nullptr);
    Press(unlock->unlockBtn);
    EXPECT_TRUE(log.Has("[UnLockFoodSlotPanel] 幸运星不足"));
    GetLuckStarPanel* stars = Open<GetLuckStarPanel>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(Open<UnLockFoodSlotPanel>(), unlock);
    // Each panel has its own parent, so the parents are compared; the higher sibling index is
    // drawn on top.
    EXPECT_GT(stars->gameObject()->parent()->GetSiblingIndex(),
              unlock->gameObject()->parent()->GetSiblingIndex());
    EXPECT_FALSE(Player().IsGridUnlocked(1));

    Click(stars->watchAdBtn);
    WatchAdvert();
    EXPECT_EQ(Open<GetLuckStarPanel>(), nullptr);
    // The advert pays the star but does not spend it: the count goes from 0 to 1, and back to 0 on
    // the second press of the unlock button.
    EXPECT_EQ(Open<UnLockFoodSlotPanel>(), unlock);
    EXPECT_EQ(Player().LuckStar.Value(), 1);
    Click(unlock->unlockBtn);
    EXPECT_TRUE(Player().IsGridUnlocked(1));
    EXPECT_EQ(Player().LuckStar.Value(), 0);
}

TEST_F(AdvertRewardsTest, AnUnlockedPlateCostsNothingAndClosesThePanel) {
    Player().LuckStar.SetValue(1);
    // Opened directly for plate 6, which is already unlocked and so has no lock for TapLock to
    // press.
    auto* panel = UIManager::Instance()->ShowUI<UnLockFoodSlotPanel>(UnLockFoodSlotPanelData{6});
    RunSeconds(0.6f);
    Press(panel->unlockBtn);
    EXPECT_TRUE(log.Has("[UnLockFoodSlotPanel] 格子 6 已解锁"));
    EXPECT_EQ(Open<UnLockFoodSlotPanel>(), nullptr);
    EXPECT_EQ(Player().LuckStar.Value(), 1);
}

TEST_F(AdvertRewardsTest, TheSelectionsRefreshDrawsANewOfferOnlyForAWatchedAdvert) {
    Items().ShowSelectItemPanel(false);
    RunSeconds(0.6f);
    SelectItemPanel* offer = Open<SelectItemPanel>();
    ASSERT_NE(offer, nullptr);
    // Selects a food first, so that a kept selection (0) differs from a cleared one (-1).
    offer->selectBtn[0]->onClick.Invoke();
    const std::string drawn = "[FoodItemSystem] 可选食物: ";
    auto draws = [&] {
        int n = 0;
        // rfind with position 0 matches only at the start of a line, so this counts the lines that
        // begin with the prefix.
        for (auto& [level, line] : log.lines) n += line.rfind(drawn, 0) == 0;
        return n;
    };
    int before = draws();

    Click(offer->refreshBtn);
    EXPECT_TRUE(log.Has("[SelectItemPanel] 看广告刷新食物"));
    RunSeconds(1);
    // Skipped after about a second, before its end, the advert pays nothing: no new draw, and the
    // selection stays.
    Press(Adverts::Local()->view()->skipButton);
    EXPECT_EQ(draws(), before);
    EXPECT_EQ(offer->selectedIndex, 0);

    ASSERT_TRUE(RunUntil([] { return Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid); }, 5));
    Click(offer->refreshBtn);
    WatchAdvert();
    EXPECT_FALSE(offer->isRefreshing);
    EXPECT_EQ(draws(), before + 1);
    EXPECT_EQ(offer->selectedIndex, -1);
    EXPECT_EQ(offer->foodContainer->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    // This advert pays with the new offer alone: no star, and nothing counted towards the daily
    // limit.
    EXPECT_EQ(Player().LuckStar.Value(), 0);
    EXPECT_EQ(Player().TodayAdWatchCount.Value(), 0);
}

}  // namespace
