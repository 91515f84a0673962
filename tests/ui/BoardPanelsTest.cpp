// The board's panels in a running game: the lock display and the unlock animation, drops on
// locked and empty plates, the gold counter, and the food selection's choices.
#include "GameRunTest.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/board/RewardGold.h"
#include "game/board/SlotItem.h"
#include "ui/panels/TopViewPanel.h"

namespace {

// Plays a started day and checks what the board and its panels show, by dragging foods, clicking
// buttons and running game time between checks. SetUp boots the game and starts the day, so a test
// begins with foods already on their plates. Results are read from the food system's maps, the
// player's data, the panels' widgets and the captured log. Since animations move only while time
// is run, the lengths given to RunSeconds and RunUntil decide which stage a check sees.
class BoardPanelsTest : public GameRunTest {
  protected:
    void SetUp() override {
        Boot();
        StartDay();
    }
    // Takes whichever plate comes first in the map, so tests must not rely on which food it holds.
    // The map must not be empty.
    static int AnyFoodPlate() { return Items().FoodItemDrags.begin()->first; }
    // Gives -1 when a food stands on every unlocked plate. At the start of a day nine plates are
    // unlocked and five foods are out, so four are free.
    static int EmptyUnlockedPlate() {
        for (int p : Player().GetUnlockedGrids())
            if (!Items().CurrentRoundFood.count(p)) return p;
        return -1;
    }
    // Opens the selection as the settlement does, with the offer drawn now.
    SelectItemPanel* Offer(bool shouldUnlockGrid) {
        Items().ShowSelectItemPanel(shouldUnlockGrid);
        RunSeconds(0.5f);
        return Open<SelectItemPanel>();
    }
};

TEST_F(BoardPanelsTest, LocksShowOnLockedPlatesAndTheUnlockAnimationEndsHidden) {
    EXPECT_TRUE(log.Has("[MainViewPanel] 刷新锁显示: 已解锁格子 [6,7,8,11,12,13,16,17,18]"));
    MainViewPanel* main = Main();
    // An overlay is active exactly when its plate is locked: with nine of the twenty unlocked,
    // eleven show.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(main->LockHitBg[i]->activeSelf(), !Player().IsGridUnlocked(i)) << i;

    GameObject* lock = main->LockHitBg[3];
    Vector3 rest = lock->transform().localPosition();
    int done = 0;
    main->UnlockGridWithAnimation(3, [&] { ++done; });
    // The plate counts as unlocked before a single frame has run; only the overlay takes time to
    // go.
    EXPECT_TRUE(Player().IsGridUnlocked(3));
    // The two waits bracket the animation's length: at 0.7 s the callback has not run, at 0.85 s
    // it has run once.
    RunSeconds(0.7f);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(lock->activeSelf());
    RunSeconds(0.15f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(lock->activeSelf());
    // The hidden overlay must also be back at its resting place, size and opacity, or it would
    // look wrong when the plate is locked again.
    EXPECT_EQ(lock->transform().localPosition(), rest);
    EXPECT_EQ(lock->transform().localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(lock->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    EXPECT_TRUE(log.Has("[MainViewPanel] 格子 3 解锁动画完成"));

    main->UnlockGridWithAnimation(3, [&] { ++done; });  // already unlocked: at once
    EXPECT_EQ(done, 2);

    // The new plate takes foods at once.
    int from = AnyFoodPlate();
    DragPlate(from, 3);
    EXPECT_EQ(Items().FoodItemDrags.count(3), 1u);
    EXPECT_EQ(Items().FoodItemDrags.count(from), 0u);
}

// Leaving for the menu stops every tween, an unlock animation too: when the plate is locked again
// (a new game) its overlay is back in place, full size and opaque.
TEST_F(BoardPanelsTest, AnUnlockCutShortLeavesNoFadedLockBehind) {
    MainViewPanel* main = Main();
    GameObject* lock = main->LockHitBg[3];
    Vector3 rest = lock->transform().localPosition(), size = lock->transform().localScale();
    main->UnlockGridWithAnimation(3, nullptr);
    RunSeconds(0.6f);  // shaking done, fading out
    Click(Open<TopViewPanel>()->top_return);
    RunSeconds(0.3f);
    // Plate 3 is not in the starting set, so the reset locks it again. It comes before StartDay so
    // that the new board opens with the plate locked.
    Player().ResetGridsToInitial();
    StartDay();
    EXPECT_TRUE(lock->activeInHierarchy());
    EXPECT_EQ(lock->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    EXPECT_EQ(lock->transform().localPosition(), rest);
    EXPECT_EQ(lock->transform().localScale(), size);
}

TEST_F(BoardPanelsTest, DropsOnALockedPlateGoHomeAndOnAnEmptyPlateMove) {
    int from = AnyFoodPlate();
    int id = Items().CurrentRoundFood.at(from);
    // The pointer is kept to prove that the move carries this same label along instead of
    // replacing it.
    RewardGold* label = Items().RewardGoldDict.at(from);
    // Plate 0 is locked at the start, so the drop is refused and the food keeps its plate.
    DragPlate(from, 0);
    EXPECT_EQ(Items().CurrentRoundFood.at(from), id);
    Vector3 at = Items().FoodItemDrags.at(from)->transform().localPosition();
    EXPECT_EQ(Vector2(at.x, at.y), Items().GetGridPos(from));

    int to = EmptyUnlockedPlate();
    DragPlate(from, to);
    EXPECT_EQ(Items().CurrentRoundFood.count(from), 0u);
    EXPECT_EQ(Items().CurrentRoundFood.at(to), id);
    EXPECT_EQ(Items().RewardGoldDict.at(to).get(), label);
    EXPECT_EQ(label->gridIndex, to);
    at = Items().FoodItemDrags.at(to)->transform().localPosition();
    EXPECT_EQ(Vector2(at.x, at.y), Items().GetGridPos(to));
}

TEST_F(BoardPanelsTest, GoldCounterShowsAGainAtOnceThenCountsUpToIt) {
    TopViewPanel* top = Open<TopViewPanel>();
    Player().AddGold(90);
    RunSeconds(0.3f);
    top->AddMoney(90);
    RunSeconds(0.3f);
    Player().AddGold(10);
    // The gain reaches the text through the player's gold alone, before AddMoney is called.
    EXPECT_EQ(top->currentMoneyText->text(), "100");
    top->AddMoney(10);
    // The count restarts near the old amount: going from 90 to 100, its first value must still be
    // below 95.
    EXPECT_LT(std::stoi(top->currentMoneyText->text()), 95);
    RunSeconds(0.1f);
    // The text is enlarged while it counts and must return exactly to baseScale, or repeated gains
    // would leave it the wrong size.
    EXPECT_GT(top->currentMoneyText->transform().localScale().x, 1.2f);
    RunSeconds(0.2f);
    EXPECT_FALSE(top->IsCounting());
    EXPECT_EQ(top->currentMoneyText->text(), "100");
    EXPECT_EQ(top->currentMoneyText->transform().localScale(), top->baseScale);
    Player().PlayerGold.SetValue(40);  // a loss shows at once
    EXPECT_EQ(top->currentMoneyText->text(), "40");
    EXPECT_EQ(top->displayedMoney, 40);
}

TEST_F(BoardPanelsTest, SelectionNeedsAMarkAndSkippingAddsNothing) {
    // Fixed foods replace the drawn offer so that names and rarities are known; passing two leaves
    // the third slot unused.
    std::vector<SelectableFoodData> two{SelectableFoodData(*Items().GetFoodTemplate(1)),
                                        SelectableFoodData(*Items().GetFoodTemplate(2))};
    SelectItemPanel* panel = UIManager::Instance()->ShowUI<SelectItemPanel>(SelectItemPanelData{two, false});
    RunSeconds(0.5f);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(SelectItemPanel::GetRarityText(1), "普通");
    EXPECT_EQ(SelectItemPanel::GetRarityText(3), "优秀");
    EXPECT_EQ(SelectItemPanel::GetRarityText(4), "未知");
    EXPECT_EQ(panel->foodName[1]->text(), "香蕉");
    EXPECT_EQ(panel->foodRarity[0]->text(), "普通");
    EXPECT_TRUE(panel->foodItem[1]->activeSelf());
    EXPECT_FALSE(panel->foodItem[2]->activeSelf());
    EXPECT_FALSE(panel->confirmBtn->interactable());
    EXPECT_EQ(panel->selectedIndex, -1);
    // The handler is called directly, so it must itself turn down index 2 when only two foods are
    // offered.
    panel->selectBtn[2]->onClick.Invoke();  // the hidden third slot: ignored
    EXPECT_EQ(panel->selectedIndex, -1);
    // The second click replaces the first choice: the index goes from 1 to 0 and one mark stays
    // lit.
    Click(panel->selectBtn[1]);
    Click(panel->selectBtn[0]);
    EXPECT_EQ(panel->selectedIndex, 0);
    EXPECT_TRUE(panel->selectMark[0]->activeSelf());
    EXPECT_FALSE(panel->selectMark[1]->activeSelf());
    EXPECT_TRUE(panel->confirmBtn->interactable());

    size_t owned = Items().InstanceDic.InstanceDict.size();
    Click(panel->skipBtn);
    EXPECT_TRUE(log.Has("[SelectItemPanel] 跳过选择"));
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 5));
    EXPECT_EQ(Items().InstanceDic.InstanceDict.size(), owned);
    EXPECT_FALSE(Player().IsGridUnlocked(0));
}

TEST_F(BoardPanelsTest, ANewLevelsSelectionUnlocksTheLowestLockedPlateBeforeTheNextDay) {
    SelectItemPanel* panel = Offer(true);
    ASSERT_NE(panel, nullptr);
    Click(panel->selectBtn[0]);
    Click(panel->confirmBtn);
    // Plate 0 is the lowest locked one, as the starting set begins at 6.
    ASSERT_TRUE(RunUntil([] { return Player().IsGridUnlocked(0); }, 2));
    EXPECT_TRUE(log.Has("[SelectItemPanel] 解锁格子: 0"));
    EXPECT_EQ(State(), "GameMoveFoodState");  // the next day waits for the animation
    // The log is read as soon as the state changes, so the animation's closing line must already
    // be there by then.
    ASSERT_TRUE(RunUntil([] { return State() == "GameShowAniState"; }, 2));
    EXPECT_TRUE(log.Has("[MainViewPanel] 格子 0 解锁动画完成"));
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 5));
}

TEST_F(BoardPanelsTest, ReturningToTheMenuClearsTheBoardAndAReturnStartsANewDay) {
    TopViewPanel* top = Open<TopViewPanel>();
    Click(top->top_return);
    RunSeconds(0.2f);
    EXPECT_NE(Open<GameSelectPanel>(), nullptr);
    EXPECT_EQ(Open<MainViewPanel>(), nullptr);
    EXPECT_EQ(State(), "GameReadyState");
    EXPECT_TRUE(Items().FoodItemDrags.empty());
    EXPECT_TRUE(Items().RewardGoldList.empty());
    EXPECT_TRUE(log.Has("[FoodItemSystem] 所有预制体回收完成"));
    EXPECT_TRUE(log.Has("[FoodItemSystem] 食物预制体已回收"));
    // Only the board was cleared, not the foods owned: the new day serves five again.
    StartDay();
    EXPECT_EQ(Items().FoodItemDrags.size(), 5u);
}

}  // namespace
