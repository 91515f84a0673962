// The carousel demonstration template drawn offscreen: both carousels start on their middle
// card, the arrows and a finger move them on. FOODSTALL_SCREENSHOT_DIR keeps the pictures.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Template.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/UIRenderer.h"
#include "support/GameTestSupport.h"
#include "support/LogCapture.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/VEnhanceScrollView.h"

namespace {

// Instantiates the carousel template and checks both its logic and its pixels. Input goes through
// the event system, frames are run so the views can react and settle, and the selected ids are
// then read back. Shot draws the current scene into the shared target, which the pixel checks read
// afterwards, so a picture must be taken before colours are tested.
class CarouselDemoScreenshotTest : public GameTest {
  protected:
    // Replaces the previous target, so later pixel reads see the newest picture. The return type
    // must stay void because ASSERT_TRUE returns without a value.
    void Shot(const std::string& name) {
        target = std::make_unique<OffscreenTarget>(Screen::width(), Screen::height());
        ASSERT_TRUE(target->ok());
        SdlRenderer backend(target->renderer());
        renderer.Render(backend);
        if (const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR"))
            target->SavePng((std::filesystem::path(dir) / (name + ".png")).string());
    }
    // Clicks at the object's centre on screen instead of calling its handler, then runs two frames
    // so the queued input is handled.
    void Press(GameObject* go) {
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(go->transform()));
        engine.RunFrames(2);
    }

    std::unique_ptr<OffscreenTarget> target;
    UIRenderer renderer;
};

TEST_F(CarouselDemoScreenshotTest, FiveFoodCardsOnEachCarousel) {
    Screen::SetSize(720, 1280);
    // Capturing starts before the load, so a failed load can print its first logged line.
    LogCapture log;
    const Template* demo = Assets::Load<Template>("CarouselDemo");
    ASSERT_NE(demo, nullptr) << (log.lines.empty() ? "" : log.lines.front().second);
    GameObject* root = demo->Instantiate(nullptr);
    engine.RunFrames(2);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << (log.lines.empty() ? "" : log.lines.front().second);

    auto* vertical = root->FindDeep("VCarousel")->GetComponent<VEnhanceScrollView>();
    auto* horizontal = root->FindDeep("HCarousel")->GetComponent<EnhanceScrollView>();
    ASSERT_TRUE(vertical && horizontal);
    // Ids count from 0, so 2 is the middle of five cards.
    EXPECT_EQ(vertical->GetSelectid(), 2);
    EXPECT_EQ(horizontal->GetSelectid(), 2);
    Shot("carousel_demo");
    // The gold selection frame rings each middle card, just inside its left edge.
    for (auto* view : {static_cast<Component*>(vertical), static_cast<Component*>(horizontal)}) {
        GameObject* mark = view->gameObject()->Find("Mark");
        Rect ring = mark->transform().worldRect();
        // Samples 21 units (14 * 1.5) in from the mark's left edge at half its height, where the
        // frame is drawn and the card's picture does not matter.
        Vector2 left = RectConversions::WorldToScreenPoint(nullptr, {ring.x + 14 * 1.5f, ring.center().y, 0});
        Color32 gold = target->PixelAtScreen(left);
        EXPECT_TRUE(gold.r > 200 && gold.g > 130 && gold.b < 110)
            << mark->transform().parent()->gameObject()->name() << ": " << int(gold.r) << "," << int(gold.g)
            << "," << int(gold.b);
    }

    // Up raises the vertical id from 2 to 3, while Left lowers the horizontal one from 2 to 1.
    Press(root->FindDeep("Up"));
    Press(root->FindDeep("Left"));
    engine.RunSeconds(0.4f);
    EXPECT_EQ(vertical->GetSelectid(), 3);
    EXPECT_EQ(horizontal->GetSelectid(), 1);

    // A finger drags the drinks to the left by about one card: the next one comes to the middle.
    GameObject* hcard = horizontal->listEnhanceItems[1]->gameObject();
    // The drag starts on card 1, which the arrow has just brought to the middle.
    Vector2 from = RectConversions::ScreenCenterOf(hcard->transform());
    EventSystem::Current().QueueDrag(from, from - Vector2{200, 0}, 8, 0);
    engine.RunFrames(11);
    engine.RunSeconds(0.4f);
    // Dragging left raises the id from 1 to 2, the opposite of the Left arrow.
    EXPECT_EQ(horizontal->GetSelectid(), 2);
    Shot("carousel_demo_moved");
}

}  // namespace
