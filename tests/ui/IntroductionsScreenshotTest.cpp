// The settings, the quit dialog, the introductions and the rules tip drawn offscreen at phone
// size, each over the screen it is opened from.
#include <cstdlib>
#include <filesystem>

#include "GameRunTest.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "ui/panels/CartoonPanel.h"
#include "ui/panels/EditorPanel.h"
#include "ui/panels/ExitGamePanel.h"
#include "ui/panels/HowToPlayAnimePanel.h"
#include "ui/panels/HowToPlayTipPanel.h"
#include "ui/panels/ShopAnimePanel.h"
#include "ui/panels/TopViewPanel.h"

namespace {

// Shot has to run before At: it draws the UI as it stands into a new target, and At reads that
// picture, not the live UI. A change made after Shot is seen only after the next one.
class IntroductionsScreenshotTest : public GameRunTest {
  protected:
    void Shot(const std::string& name) {
        target = std::make_unique<OffscreenTarget>(Screen::width(), Screen::height());
        ASSERT_TRUE(target->ok());
        backend = std::make_unique<SdlRenderer>(target->renderer());
        renderer.Render(*backend);
        // The picture is written only when the variable names a folder; the pixel checks run
        // either way.
        if (const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR"))
            target->SavePng((std::filesystem::path(dir) / (name + ".png")).string());
    }

    Color32 At(GameObject* go, Vector2 offsetPixels = {}) const {
        // The offset is in screen pixels from the object's centre, so {-60, 0} samples 60 pixels
        // to its left.
        return target->PixelAtScreen(RectConversions::ScreenCenterOf(go->transform()) + offsetPixels);
    }
    static std::string Str(Color32 c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer renderer;
};

TEST_F(IntroductionsScreenshotTest, EveryPanelOverItsScreen) {
    // Set before Boot, so that the game already starts with its introductions on.
    showIntroductions = true;
    Boot();
    CartoonPanel* story = Open<CartoonPanel>();
    ASSERT_NE(story, nullptr);
    RunSeconds(2.5f);
    Shot("cartoon_early");
    Color32 waiting = At(story->btn_close->gameObject(), {-60, 0});
    EXPECT_LT(waiting.r, 180) << "the close button is dimmed while the story plays: " << Str(waiting);
    // The same point is read about 2.5 and 10.5 seconds in. Red must first be below 180 and then
    // above 220, so no single colour can pass both checks.
    RunSeconds(8);
    Shot("cartoon_done");
    Color32 ready = At(story->btn_close->gameObject(), {-60, 0});
    EXPECT_TRUE(ready.r > 220 && ready.g > 110 && ready.g < 190 && ready.b < 90) << Str(ready);
    Click(story->btn_close);
    ASSERT_EQ(Open<CartoonPanel>(), nullptr);

    auto* menu = Open<GameSelectPanel>();
    Click(menu->setBtn);
    RunSeconds(1);
    Shot("editor");
    Color32 on = At(Open<EditorPanel>()->musicBtn->gameObject(), {-15, 0});
    EXPECT_TRUE(on.g > on.r + 50 && on.g > on.b + 50) << "the music switch shows on: " << Str(on);
    Click(Open<EditorPanel>()->closeBtn);
    RunSeconds(1);
    Click(menu->backBtn);
    RunSeconds(1);
    Shot("exit");
    Click(Open<ExitGamePanel>()->closeBtn);
    RunSeconds(1);

    Click(menu->startBtn);
    RunSeconds(1.8f);
    Shot("howto_drag");
    RunSeconds(1.4f);
    Shot("howto_anime");
    Color32 hand = At(Open<HowToPlayAnimePanel>()->gameObject()->FindDeep("Hand"), {0, -12});
    EXPECT_TRUE(hand.r > 220 && hand.g > 160 && hand.b < 90) << "the hand over the board: " << Str(hand);
    // The demonstration's captions stay clear of its card's outline (drawn in the outer 20 units).
    GameObject* demo = Open<HowToPlayAnimePanel>()->gameObject()->FindDeep("Demo");
    Rect card = demo->transform().worldRect();
    // Turns 24 of the card's own units into world units: a card 600 units wide that measures 300
    // in the world gives an inset of 12. That leaves 4 units of room beyond the outline's 20.
    float inset = 24 * card.width / demo->transform().rect().width;
    std::vector<Text*> captions;
    demo->GetComponentsInChildren<Text>(captions);
    // With no captions found the loop below would check nothing and still pass.
    ASSERT_FALSE(captions.empty());
    for (Text* caption : captions) {
        Rect r = caption->transform().worldRect();
        EXPECT_TRUE(r.x >= card.x + inset && r.y >= card.y + inset && r.x + r.width <= card.x + card.width - inset &&
                    r.y + r.height <= card.y + card.height - inset)
            << caption->text() << " reaches the card's outline";
    }
    // The panel is closed only once it allows it; the wait fails after 12 seconds.
    ASSERT_TRUE(RunUntil([] { return Open<HowToPlayAnimePanel>()->canClose; }, 12));
    Click(Open<HowToPlayAnimePanel>()->btn_close);
    // The day goes on to serving only after the introduction is closed, and the next click needs
    // the top bar free.
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));
    Click(Open<TopViewPanel>()->top_howtoplay);
    RunSeconds(1);
    Shot("howto_tip");
    Click(Open<HowToPlayTipPanel>()->btn_close);
    RunSeconds(1);
    Click(Main()->shopBtn);
    RunSeconds(1.5f);
    // This last picture is for looking at only: no pixel of it is checked.
    Shot("shop_anime");
}

}  // namespace
