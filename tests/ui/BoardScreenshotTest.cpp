// The board in the middle of a day, drawn offscreen at phone size: plates, locks, food pictures,
// gold labels and the gold counter are where the player expects them, in their colours.
#include <cstdlib>
#include <filesystem>

#include "GameRunTest.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "game/board/RewardGold.h"
#include "game/board/SlotItem.h"
#include "ui/panels/TopViewPanel.h"

namespace {

bool Near(Color32 a, Color32 b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class BoardScreenshotTest : public GameRunTest {
  protected:
    void Render() {
        target = std::make_unique<OffscreenTarget>(Screen::width(), Screen::height());
        ASSERT_TRUE(target->ok());
        backend = std::make_unique<SdlRenderer>(target->renderer());
        renderer.Render(*backend);
    }
    Color32 At(const RectTransform& rect, Vector2 offsetPixels = {}) const {
        return target->PixelAtScreen(RectConversions::ScreenCenterOf(rect) + offsetPixels);
    }
    // Pixels of the rectangle's screen area close to a colour.
    int Count(const RectTransform& rect, Color32 colour, int tol) const {
        Rect r = rect.worldRect();
        Canvas* canvas = RectConversions::CanvasOf(rect);
        Vector2 a = canvas->CanvasToScreen(r.min()), b = canvas->CanvasToScreen(r.max());
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (Near(target->PixelAtScreen({x + 0.5f, y + 0.5f}), colour, tol)) ++n;
        return n;
    }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer renderer;
};

TEST_F(BoardScreenshotTest, MidDayBoardShowsPlatesFoodsLabelsAndTheCounter) {
    Boot();
    Player().AddGold(123);
    StartDay();
    RunSeconds(0.5f);
    Render();
    if (const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR"))
        target->SavePng((std::filesystem::path(dir) / "board_midday.png").string());

    FoodItemSystem& items = Items();
    MainViewPanel* main = Main();
    const Color32 cream{246, 238, 224, 255};
    int emptyPlate = -1;
    for (int p : Player().GetUnlockedGrids())
        if (!items.CurrentRoundFood.count(p)) emptyPlate = p;
    ASSERT_GE(emptyPlate, 0);
    EXPECT_TRUE(Near(At(main->slots[emptyPlate]->transform()), cream, 30));

    // A locked plate: the dark disc beside its padlock.
    ASSERT_FALSE(Player().IsGridUnlocked(0));
    Color32 lockRing = At(main->slots[0]->transform(), {-28, 0});
    EXPECT_LT(lockRing.r + lockRing.g + lockRing.b, 3 * 110);

    // The apple's picture is red where the plate would be cream.
    for (auto& [plate, piece] : items.FoodItemDrags) {
        if (piece->itemName != "苹果") continue;
        Color32 c = At(piece->transform());
        EXPECT_GT(c.r, c.g + 60) << "apple on plate " << plate;
    }
    // Every label shows its gold in yellow above the food's plate, not hidden behind a food.
    const Color32 labelGold{255, 226, 122, 255};
    for (auto& [plate, label] : items.RewardGoldDict)
        EXPECT_GT(Count(label->rewardText->transform(), labelGold, 40), 5) << "label of plate " << plate;
    // The counter shows 123 in yellow on the top bar.
    TopViewPanel* top = Open<TopViewPanel>();
    EXPECT_EQ(top->currentMoneyText->text(), "123");
    EXPECT_GT(Count(top->currentMoneyText->transform(), labelGold, 40), 20);
}

}  // namespace
