// The board under real input in the order careless fingers give it: drops on the rims of plates,
// presses while a merge animates, grabs during glides, and what the player sees of the gold
// labels. After each such input the board, the day's maps and the saved foods must agree.
#include "GameRunTest.h"
#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/board/BoardAudit.h"
#include "game/board/RewardGold.h"
#include "services/PlayAds.h"
#include "ui/panels/TopViewPanel.h"

namespace {

class BoardInputTest : public GameRunTest {
  protected:
    // The bag holds exactly these foods (one fresh instance of each template id).
    static std::vector<int> Own(std::initializer_list<int> templates) {
        FoodItemSystem& items = Items();
        items.InstanceDic.InstanceDict.clear();
        std::vector<int> ids;
        for (int t : templates) ids.push_back(items.AddFoodInstance(t));
        items.SaveInstanceDic();
        return ids;
    }
    static int PlateOf(int instanceId) {
        for (auto& [plate, id] : Items().CurrentRoundFood)
            if (id == instanceId) return plate;
        return -1;
    }
    static int EmptyPlate(int skip = -1) {
        for (int p : Player().GetUnlockedGrids())
            if (!Items().CurrentRoundFood.count(p) && p != skip) return p;
        return -1;
    }
    // A point of a rectangle (in its own space, from its pivot) on the screen.
    static Vector2 ScreenOf(const RectTransform& rect, Vector2 local = {0, 0}) {
        Vector3 world = rect.TransformPoint(Vector3{local.x, local.y, 0});
        return RectConversions::WorldToScreenPoint(RectConversions::CanvasOf(rect), world);
    }
    static Vector2 PlateScreen(int plate, Vector2 offset = {0, 0}) {
        return ScreenOf(Main()->slots.at(plate)->transform(), offset);
    }
    static FoodItemDrag* PieceOn(int plate) { return Items().FoodItemDrags.at(plate).get(); }
    // A drag over `frames` frames and the frame of its release.
    void Drag(Vector2 from, Vector2 to, int frames = 10) {
        EventSystem::Current().QueueDrag(from, to, frames);
        Engine::Current()->RunFrames(frames + 2);
    }
    static void ExpectSound() {
        for (const std::string& line : BoardAudit::CheckBoard(Items())) ADD_FAILURE() << line;
        for (const std::string& line : BoardAudit::CheckOwnedFoods(Items())) ADD_FAILURE() << line;
    }
    void ReturnToMenu() {
        Click(Open<TopViewPanel>()->top_return);
        RunSeconds(0.3f);
        for (const std::string& line : BoardAudit::CheckClearedBoard(Items())) ADD_FAILURE() << line;
    }
    static int LabelSum() {
        int sum = 0;
        for (auto& [plate, label] : Items().RewardGoldDict)
            if (label) sum += std::max(0, label->currentGold);
        return sum;
    }
    // Presses start until the settlement begins (a press during an animation may be refused),
    // then plays the day out; the gold credited.
    int SettleDay() {
        int before = Player().PlayerGold.Value();
        int rounds = Player().TotalRounds.Value();
        for (int tries = 0; tries < 10 && State() != "GameSettlementState"; ++tries) {
            Click(Main()->startBtn);
            RunSeconds(0.3f);
        }
        EXPECT_EQ(State(), "GameSettlementState");
        EXPECT_TRUE(RunUntil([rounds] { return Player().TotalRounds.Value() > rounds; }, 20));
        return Player().PlayerGold.Value() - before;
    }
};

// A release anywhere over an occupied plate acts on its food, also on the plate's rim beyond the
// food's picture: two foods that do not merge change places, two equal foods merge.
TEST_F(BoardInputTest, ADropOnTheRimOfAnOccupiedPlateActsOnItsFood) {
    Boot();
    std::vector<int> ids = Own({3, 5, 1, 1});  // carrot, bread, two apples
    StartDay();
    int carrot = PlateOf(ids[0]), bread = PlateOf(ids[1]);
    const Vector2 rims[] = {{100, 0}, {0, -105}, {-108, 108}, {-95, -40}, {110, 100}};
    for (Vector2 rim : rims) {
        SCOPED_TRACE(testing::Message() << "rim (" << rim.x << ", " << rim.y << ")");
        Drag(ScreenOf(PieceOn(carrot)->transform()), PlateScreen(bread, rim));
        RunSeconds(0.5f);
        ExpectSound();
        EXPECT_EQ(Items().CurrentRoundFood.at(bread), ids[0]);
        EXPECT_EQ(Items().CurrentRoundFood.at(carrot), ids[1]);
        std::swap(carrot, bread);
    }
    int apple = PlateOf(ids[2]), other = PlateOf(ids[3]);
    Drag(ScreenOf(PieceOn(apple)->transform()), PlateScreen(other, {-104, 30}));
    RunSeconds(1.0f);
    ExpectSound();
    EXPECT_EQ(Items().CurrentRoundFood.count(apple), 0u);
    EXPECT_EQ(PieceOn(other)->mergeLevel, 2);
    EXPECT_EQ(Items().InstanceDic.InstanceDict.size(), 3u);

    int shown = LabelSum();
    EXPECT_EQ(SettleDay(), shown);
    ASSERT_TRUE(RunUntil([] { return Open<SelectItemPanel>() != nullptr; }, 5));
    Click(Open<SelectItemPanel>()->skipBtn);
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));
    ExpectSound();
    ReturnToMenu();
}

// The start button pressed while a merge animates must not let the animation's end recompute the
// labels after the settlement has added the day's delayed gold to them.
TEST_F(BoardInputTest, StartPressedDuringAMergeCreditsWhatTheLabelsShow) {
    Boot();
    std::vector<int> ids = Own({1, 1, 16});  // two apples and a sweet that pays delayed gold every day
    StartDay();
    int from = PlateOf(ids[0]), to = PlateOf(ids[1]);
    Drag(ScreenOf(PieceOn(from)->transform()), PlateScreen(to));
    EventSystem::Current().QueueClick(ScreenOf(Main()->startBtn->transform()));
    Engine::Current()->RunFrames(3);
    // A level-2 apple pays 6, the sweet 1 and its delayed 3.
    EXPECT_EQ(SettleDay(), 10);
}

// The merged food cannot be taken to another plate while its merge animates; afterwards it moves
// like any other.
TEST_F(BoardInputTest, TheMergedFoodStaysOnItsPlateWhileItsMergeAnimates) {
    Boot();
    std::vector<int> ids = Own({1, 1, 3});
    StartDay();
    int from = PlateOf(ids[0]), to = PlateOf(ids[1]);
    int empty = EmptyPlate();
    // The source lands a little off the target's centre, so the target's lower left stays uncovered.
    Drag(ScreenOf(PieceOn(from)->transform()), PlateScreen(to, {50, 50}));
    Drag(ScreenOf(PieceOn(to)->transform(), {-50, -50}), PlateScreen(empty), 4);  // within the 0.3 s fade
    RunSeconds(1.0f);
    ExpectSound();
    ASSERT_EQ(Items().FoodItemDrags.count(to), 1u);
    FoodItemDrag* merged = PieceOn(to);
    EXPECT_EQ(merged->mergeLevel, 2);
    EXPECT_EQ(merged->currentGridIndex, to);

    int next = EmptyPlate();
    Drag(ScreenOf(merged->transform()), PlateScreen(next));
    RunSeconds(0.5f);
    ExpectSound();
    EXPECT_EQ(Items().FoodItemDrags.at(next).get(), merged);
    EXPECT_EQ(Items().CurrentRoundFood.count(to), 0u);
    ReturnToMenu();
}

// The merge source fading out on top of the target takes no input: a grab there cannot carry a
// piece that is going back to the pool onto another food.
TEST_F(BoardInputTest, TheFadingMergeSourceCannotBeGrabbed) {
    Boot();
    std::vector<int> ids = Own({1, 1, 3, 5});
    StartDay();
    int from = PlateOf(ids[0]), to = PlateOf(ids[1]), carrot = PlateOf(ids[2]);
    Drag(ScreenOf(PieceOn(from)->transform()), PlateScreen(to, {30, 20}));
    FoodItemDrag* source = nullptr;
    std::vector<FoodItemDrag*> all;
    Main()->ItemContent->GetComponentsInChildren<FoodItemDrag>(all);
    for (FoodItemDrag* p : all)
        if (p->instanceId == ids[0]) source = p;
    ASSERT_NE(source, nullptr);
    Drag(ScreenOf(source->transform()), PlateScreen(carrot), 4);
    RunSeconds(1.0f);
    ExpectSound();
    EXPECT_EQ(Items().CurrentRoundFood.at(carrot), ids[2]);
    EXPECT_EQ(Items().FoodItemDrags.size(), 3u);
    ReturnToMenu();
}

// The back key while a food is carried: the board goes back to the pool with the food, and on
// the next day foods drag again (nothing is still "held").
TEST_F(BoardInputTest, LeavingTheBoardMidDragLeavesNoFoodHeld) {
    Boot();
    std::vector<int> ids = Own({3, 5});
    StartDay();
    EventSystem& input = EventSystem::Current();
    Vector2 from = ScreenOf(PieceOn(PlateOf(ids[0]))->transform());
    input.QueuePointerDown(from);
    for (int i = 1; i <= 5; ++i) input.QueuePointerMove(from + Vector2{0, 8.0f * i}, Input::kMouseLeft, i);
    Engine::Current()->RunFrames(7);
    ASSERT_NE(FoodItemDrag::Dragged(), nullptr);
    input.QueueKeyPress(KeyCode::Escape);
    Engine::Current()->RunFrames(3);
    input.QueuePointerUp(from);
    RunSeconds(0.3f);
    for (const std::string& line : BoardAudit::CheckClearedBoard(Items())) ADD_FAILURE() << line;
    EXPECT_EQ(FoodItemDrag::Dragged(), nullptr);

    StartDay();
    int carrot = PlateOf(ids[0]), empty = EmptyPlate();
    Drag(ScreenOf(PieceOn(carrot)->transform()), PlateScreen(empty));
    RunSeconds(0.5f);
    EXPECT_EQ(Items().CurrentRoundFood.at(empty), ids[0]);
    ExpectSound();
}

// A food grabbed while it glides home stays under the finger.
TEST_F(BoardInputTest, GrabbingAGlidingFoodStopsItsGlide) {
    Boot();
    std::vector<int> ids = Own({3, 5});
    StartDay();
    int carrot = PlateOf(ids[0]);
    FoodItemDrag* piece = PieceOn(carrot);
    Vector2 off = PlateScreen(carrot, {0, 400});  // between plates, well away from its home
    Drag(ScreenOf(piece->transform()), off);
    Engine::Current()->RunFrames(3);  // gliding home now
    Vector2 grab = ScreenOf(piece->transform());
    Vector2 hold = PlateScreen(carrot, {150, 300});
    EventSystem& input = EventSystem::Current();
    input.QueuePointerDown(grab);
    for (int i = 1; i <= 6; ++i) input.QueuePointerMove(Vector2::Lerp(grab, hold, i / 6.0f), Input::kMouseLeft, i);
    RunSeconds(0.6f);  // held still, longer than a glide
    Vector2 at = ScreenOf(piece->transform());
    EXPECT_LT((at - hold).magnitude(), 3.0f) << "at " << at.x << ", " << at.y;
    int empty = EmptyPlate();
    input.QueuePointerUp(PlateScreen(empty));
    Engine::Current()->RunFrames(2);
    RunSeconds(0.5f);
    ExpectSound();
    EXPECT_EQ(Items().CurrentRoundFood.at(empty), ids[0]);
}

// A gold label keeps its place under its food in every frame of a drag and of the glide after it.
TEST_F(BoardInputTest, GoldLabelsFollowTheirFoodInTheSameFrame) {
    Boot();
    std::vector<int> ids = Own({3, 5});
    StartDay();
    int carrot = PlateOf(ids[0]);
    FoodItemDrag* piece = PieceOn(carrot);
    RewardGold* label = Items().RewardGoldDict.at(carrot).get();
    EventSystem::Current().QueueDrag(ScreenOf(piece->transform()), PlateScreen(carrot, {0, 450}), 8);
    float worst = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Engine::Current()->RunFrames(1);
        Vector2 expected = piece->transform().anchoredPosition() + Vector2{0, -100};
        worst = std::max(worst, (label->transform().anchoredPosition() - expected).magnitude());
    }
    EXPECT_LT(worst, 0.01f);
}

// The flying gold labels are drawn above the top bar all the way and land on its counter.
TEST_F(BoardInputTest, FlyingGoldLabelsAreDrawnAboveTheTopBarAndLandOnTheCounter) {
    Boot();
    Own({3, 5, 1});
    StartDay();
    TopViewPanel* top = Open<TopViewPanel>();
    Graphic* bar = top->gameObject()->Find("Bar")->GetComponent<Graphic>();
    Vector2 counter = ScreenOf(top->currentMoneyText->transform());
    std::vector<Ref<RewardGold>> labels = Items().RewardGoldList;
    ASSERT_EQ(labels.size(), 3u);
    Click(Main()->startBtn);
    int flying = 0, below = 0, landed = 0;
    std::map<RewardGold*, Vector2> last;
    ASSERT_TRUE(RunUntil(
        [&] {
            int order = 0, barOrder = -1;
            std::map<RewardGold*, int> labelOrder;
            UISystem::Current().Walk([&](const DrawnGraphic& d) {
                ++order;
                if (d.graphic == bar) barOrder = order;
                if (RewardGold* g = d.graphic->GetComponent<RewardGold>()) labelOrder[g] = order;
            });
            for (auto& label : labels) {
                RewardGold* g = label.get();
                if (!g || !g->gameObject()->activeInHierarchy()) continue;
                if (g->IsFlying()) ++flying;
                if (g->IsFlying() && labelOrder.count(g) && labelOrder[g] < barOrder) ++below;
                if (flying) last[g] = ScreenOf(g->transform());  // the last frame it is seen
            }
            return Player().TotalRounds.Value() > 1;
        },
        20));
    EXPECT_GT(flying, 0);
    EXPECT_EQ(below, 0);
    for (auto& [g, at] : last)
        if ((at - counter).magnitude() < 1) ++landed;
    EXPECT_EQ(landed, 3);
}

// Skipping the offer while an advert's new offer is fading in leaves the next offer fully shown.
TEST_F(BoardInputTest, AnOfferSkippedDuringItsRefreshComesBackOpaque) {
    Boot();
    ASSERT_TRUE(RunUntil([] { return Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid); }, 5));
    StartDay();
    Items().ShowSelectItemPanel(false);
    RunSeconds(0.6f);
    SelectItemPanel* panel = Open<SelectItemPanel>();
    ASSERT_NE(panel, nullptr);
    Click(panel->refreshBtn);
    LocalRewardedVideoSdk* ads = Adverts::Local();
    ASSERT_TRUE(ads->IsShowing());
    ASSERT_TRUE(RunUntil([ads] { return ads->view()->finished(); }, 6));
    Click(ads->view()->closeButton);
    ASSERT_TRUE(RunUntil([panel] { return panel->isRefreshing; }, 2));
    Click(panel->skipBtn);
    ASSERT_TRUE(RunUntil([] { return State() == "GameShowAniState"; }, 2));
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));
    Items().ShowSelectItemPanel(false);
    RunSeconds(0.6f);
    panel = Open<SelectItemPanel>();
    ASSERT_NE(panel, nullptr);
    CanvasGroup* group = panel->foodContainer->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha(), 1.0f);
    Click(panel->selectBtn[0]);
    EXPECT_EQ(panel->selectedIndex, 0);
}

}  // namespace
