// The level-end, plate-unlock and luck-star panels and the advert, drawn offscreen at phone size
// over the board: each comes in with its buttons in their colours and its numbers written.
// FOODSTALL_SCREENSHOT_DIR keeps the pictures.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "GameRunTest.h"
#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "services/PlayAds.h"
#include "ui/panels/CollectEnoughMoneyPanel.h"
#include "ui/panels/CollectNoEnoughMoneyPanel.h"
#include "ui/panels/CollectedMoneyPanel.h"
#include "ui/panels/GameWinPanel.h"
#include "ui/panels/GetLuckStarPanel.h"
#include "ui/panels/OverStroePanel.h"
#include "ui/panels/RestartPanel.h"
#include "ui/panels/UnLockFoodSlotPanel.h"

namespace {

enum class Hue { Green, Red, Orange, Blue };

// Compares the channels with each other or with wide ranges, so shading and blending do not break
// a check: {90, 180, 70} is Green because 180 is above both 130 and 110. The ranges can overlap,
// as {230, 120, 40} passes as Orange and also as Red.
bool IsHue(Color32 c, Hue h) {
    switch (h) {
        case Hue::Green:
            return c.g > c.r + 40 && c.g > c.b + 40;
        case Hue::Red:
            return c.r > c.g + 80 && c.r > c.b + 80;
        case Hue::Orange:
            return c.r > 200 && c.g > 90 && c.g < 200 && c.b < 100;
        case Hue::Blue:
            // Green is not looked at, so a light blue such as {80, 180, 220} passes: 220 is above
            // 140.
            return c.b > c.r + 60;
    }
    // Reached only by a value outside the enum; it gives the function a result on every path.
    return false;
}

class LevelEndScreenshotTest : public GameRunTest {
  protected:
    // Draws the current UI into a new target. Face and ExpectButton read that picture, so they
    // describe the last Shoot and must come before the next one.
    void Shoot(const std::string& name) {
        target = std::make_unique<OffscreenTarget>(Screen::width(), Screen::height());
        ASSERT_TRUE(target->ok());
        backend = std::make_unique<SdlRenderer>(target->renderer());
        renderer.Render(*backend);
        if (const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR"))
            target->SavePng((std::filesystem::path(dir) / (name + ".png")).string());
    }
    // A point of the button's face beside its caption.
    Color32 Face(Button* b) const {
        Rect r = b->transform().worldRect();
        Canvas* canvas = RectConversions::CanvasOf(b->transform());
        // The point lies 12% in from the left edge at half height: a button at x 100 and 200 wide
        // is sampled at x 124. The button's own canvas turns it into screen pixels.
        return target->PixelAtScreen(canvas->CanvasToScreen({r.x + r.width * 0.12f, r.center().y}));
    }
    void ExpectButton(Button* b, Hue hue, const std::string& what) {
        ASSERT_NE(b, nullptr) << what;
        Color32 c = Face(b);
        // The casts print the channels as numbers; a byte sent to the stream would come out as a
        // character.
        EXPECT_TRUE(IsHue(c, hue)) << what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer renderer;
};

TEST_F(LevelEndScreenshotTest, EachPanelComesInOverTheBoard) {
    Boot();
    StartDay();
    UIManager& ui = *UIManager::Instance();
    // Generic because each panel has its own type. The 0.6 seconds let the panel come in before
    // the picture is taken, and a null panel ends only this lambda, not the test.
    auto show = [&](auto* panel, const std::string& name) {
        ASSERT_NE(panel, nullptr) << name;
        RunSeconds(0.6f);
        Shoot(name);
    };

    // The panels are opened directly with chosen numbers, without playing a level. The first value
    // here is the amount written on the pay button, 300.
    auto* enough = ui.ShowUI<CollectEnoughMoneyPanel>(CollectEnoughMoneyPanelData{300, 270, 5});
    show(enough, "collect_enough_money");
    ExpectButton(enough->btn_next, Hue::Orange, "pay");
    EXPECT_EQ(enough->text_btnNeedMoney->text(), "300");
    // Each panel is removed before the next is shown, so that no picture has two of them by
    // accident.
    ui.RemoveUI<CollectEnoughMoneyPanel>();

    auto* collected = ui.ShowUI<CollectedMoneyPanel>(CollectedMoneyPanelData{270, 5});
    show(collected, "collected_money");
    ExpectButton(collected->btn_next, Hue::Green, "next level");
    ui.RemoveUI<CollectedMoneyPanel>();

    auto* short_ = ui.ShowUI<CollectNoEnoughMoneyPanel>(CollectNoEnoughMoneyPanelData{340, 215, 5});
    show(short_, "collect_no_enough_money");
    ExpectButton(short_->btn_close, Hue::Red, "close the stall");
    ExpectButton(short_->btn_lookads, Hue::Green, "watch the advert");
    ui.RemoveUI<CollectNoEnoughMoneyPanel>();

    // The first two numbers stand in the opposite order to the panel above, 215 before 340; the
    // third is the level that levelText shows.
    auto* over = ui.ShowUI<OverStroePanel>(OverStroePanelData{215, 340, 5});
    show(over, "over_stroe");
    ExpectButton(over->restartButton, Hue::Orange, "open again");
    EXPECT_EQ(over->levelText->text(), "5");
    ui.RemoveUI<OverStroePanel>();

    auto* win = ui.ShowUI<GameWinPanel>();
    show(win, "game_win");
    ExpectButton(win->restartButton, Hue::Orange, "play again");
    ui.RemoveUI<GameWinPanel>();

    auto* restart = ui.ShowUI<RestartPanel>();
    show(restart, "restart");
    ExpectButton(restart->closeButton, Hue::Blue, "think again");
    ExpectButton(restart->restartButton, Hue::Red, "restart");
    ui.RemoveUI<RestartPanel>();

    auto* unlock = ui.ShowUI<UnLockFoodSlotPanel>(UnLockFoodSlotPanelData{0});
    show(unlock, "unlock_food_slot");
    ExpectButton(unlock->unlockBtn, Hue::Green, "unlock");
    // Without a star the luck-star panel comes in above the unlock panel.
    unlock->unlockBtn->onClick.Invoke();
    // The unlock panel is left open on purpose, since the luck-star panel is opened from it.
    auto* stars = Open<GetLuckStarPanel>();
    show(stars, "get_luck_star");
    ExpectButton(stars->watchAdBtn, Hue::Green, "watch");
    // No advert has been watched in this test, so the whole count remains.
    EXPECT_EQ(stars->remainCountText->text(), "20/20");
}

TEST_F(LevelEndScreenshotTest, TheAdvertCoversTheWholeScreen) {
    Boot();
    StartDay();
    // An advert has to be loaded before it can be shown; playing it too early would leave nothing
    // on the screen to check.
    ASSERT_TRUE(RunUntil([] { return Adverts::Sdk().IsRewardedVideoReady(PlayAds::adid); }, 5));
    // The reward callback is empty because this test looks only at the advert's picture and
    // buttons.
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, [](RewardType) {});
    RunSeconds(1.5f);
    LocalRewardedVideoSdk* ads = Adverts::Local();
    ASSERT_TRUE(ads && ads->IsShowing());
    Shoot("advert");
    RewardedVideoAdView* view = ads->view();
    ExpectButton(view->actionButton, Hue::Green, "call to action");
    // The countdown still has time left 1.5 seconds in; the 4 seconds run further down take it
    // past its end.
    EXPECT_EQ(view->countdownText->text(), "4 秒后可领取奖励");
    // The board does not show through anywhere: the corners are the advert's backdrop.
    for (Vector2 corner : {Vector2{2, 2}, Vector2{447, 2}, Vector2{2, 797}, Vector2{447, 797}}) {
        Color32 c = target->PixelAtScreen(corner);
        // The corners are 2 pixels in from each edge of a 450 by 800 screen. The sum is an int, so
        // it cannot wrap, and a limit of 120 means an average below 40 per channel.
        EXPECT_LT(c.r + c.g + c.b, 120) << corner.x << "," << corner.y;
    }
    RunSeconds(4);
    Shoot("advert_finished");
    // The close button counts as shown only if its parents are active too, and the click below
    // depends on that.
    EXPECT_TRUE(view->closeButton->gameObject()->activeInHierarchy());
    Click(view->closeButton);
    EXPECT_FALSE(ads->IsShowing());
}

}  // namespace
