/*
 * Tests how a button reacts to queued pointer input: clicks, tints, the groups above it, and a
 * scroll list that takes over a drag. Events are queued at screen positions and take effect only
 * when the engine runs frames, so checks come after a step. The button's tint shows its state, and
 * listeners count its clicks. The last test calls an event directly, without a canvas.
 */
#include "UiTestSupport.h"

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

using namespace uitest;

namespace {

class UiButtonTest : public UiTest {
protected:
    // The base setup runs first, then the canvas is made, because the image needs it as a parent.
    // The button shares the image's object and tints that image.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        image = MakeImage(canvas->gameObject(), "Button", {0, 0}, {300, 120});
        button = image->gameObject()->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Worked out at each call, so it follows the button if it is moved.
    Vector2 At() { return RectConversions::ScreenCenterOf(image->transform()); }

    Canvas* canvas = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(UiButtonTest, ClickRunsListenersUntilRemoved) {
    int second = 0;
    int id = button->onClick.AddListener([&] { ++second; });
    EventSystem::Current().QueueClick(At());
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);

    // The id belongs to one listener, so the fixture's own keeps counting.
    button->onClick.RemoveListener(id);
    EventSystem::Current().QueueClick(At());
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(UiButtonTest, PressTintsTheTargetAndReleaseElsewhereDoesNotClick) {
    auto& events = EventSystem::Current();
    events.QueuePointerDown(At());
    engine.Step(1 / 60.0f);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->tint(), button->pressedColor);

    // Far outside the 120 unit high button, so the press has no matching release on it and gives
    // no click.
    events.QueuePointerUp(OnScreen(canvas, {0, 500}));
    engine.Step(1 / 60.0f);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(image->tint(), button->normalColor);

    // Only the left button clicks.
    events.QueueClick(At(), Input::kMouseRight);
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiButtonTest, NotInteractableByItselfOrThroughAGroup) {
    // A click needs both the button and the group to be interactable. Either one alone switches it
    // off and gives it the disabled tint.
    struct Case {
        bool own;
        bool group;
        bool clicks;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    CanvasGroup* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    for (const Case& c : cases) {
        // The counter belongs to the fixture and carries over between cases, so it is cleared for
        // each.
        clicks = 0;
        button->SetInteractable(c.own);
        group->SetInteractable(c.group);
        EventSystem::Current().QueueClick(At());
        engine.RunFrames(2);
        EXPECT_EQ(clicks > 0, c.clicks) << c.own << c.group;
        EXPECT_EQ(image->tint(), c.clicks ? button->normalColor : button->disabledColor) << c.own << c.group;
    }
}

// The groups above are asked again only after something changed; every kind of change is seen
// by the next frame.
TEST_F(UiButtonTest, TintFollowsEveryChangeOfTheGroupsAbove) {
    GameObject* locked = MakeNode(canvas->gameObject(), "Locked", {0, 0}, {10, 10});
    CanvasGroup* lockedGroup = locked->AddComponent<CanvasGroup>();
    lockedGroup->SetInteractable(false);
    GameObject* open = MakeNode(locked, "Open", {0, 0}, {10, 10});
    CanvasGroup* openGroup = open->AddComponent<CanvasGroup>();
    // Filled by one step of the table and used by the next, hence captured by reference.
    CanvasGroup* own = nullptr;
    // Each step builds on the state the earlier ones left, so their order matters. The button ends
    // up under Open, which sits under Locked: Open allows input and Locked forbids it, so the
    // button is off until Open ignores its parents or Locked is disabled or destroyed.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool interactable;
    } steps[] = {
        {"nothing above", [] {}, true},
        {"moved under a locked group", [&] { image->gameObject()->SetParent(open, false); }, false},
        {"the group below ignores its parents", [&] { openGroup->SetIgnoreParentGroups(true); }, true},
        {"and takes part again", [&] { openGroup->SetIgnoreParentGroups(false); }, false},
        {"the locked group disabled", [&] { lockedGroup->SetEnabled(false); }, true},
        {"enabled", [&] { lockedGroup->SetEnabled(true); }, false},
        {"the locked group destroyed", [&] { GameObject::Destroy(lockedGroup); }, true},
        {"a locked group of its own added", [&] { (own = image->gameObject()->AddComponent<CanvasGroup>())->SetInteractable(false); }, false},
        {"unlocked", [&] { own->SetInteractable(true); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        // One frame is all that a change may take to reach the tint.
        engine.Step(1 / 60.0f);
        EXPECT_EQ(button->IsInteractable(), step.interactable) << step.what;
        EXPECT_EQ(image->tint(), step.interactable ? button->normalColor : button->disabledColor) << step.what;
    }
}

TEST_F(UiButtonTest, DraggingAListWithAButtonScrollsInsteadOfClicking) {
    GameObject* view = MakeImage(canvas->gameObject(), "View", {0, -600}, {400, 400})->gameObject();
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = MakeNode(view, "Content", {0, 0}, {400, 0});
    // Stretched along the top edge with the pivot at the top, the content grows downwards, and
    // scrolling up makes its anchored y positive.
    content->transform().SetAnchors({0, 1}, {1, 1});
    content->transform().SetPivot({0.5f, 1});
    content->transform().SetSizeDelta({0, 0});
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->fitToContents = true;
    scroll->content = content;
    // Without inertia the content stays where the drag left it, so the final position can be
    // compared.
    scroll->inertia = false;
    Image* cell = nullptr;
    for (int i = 0; i < 10; ++i) cell = MakeImage(content, "Cell" + std::to_string(i), {0, 0}, {400, 100});
    (void)cell;
    Button* first = content->GetChild(0)->AddComponent<Button>();
    int firstClicks = 0;
    first->onClick.AddListener([&] { ++firstClicks; });
    engine.Step(1 / 60.0f);  // layout
    // Ten cells of 100 each. The fitted height has to be known before the list can scroll.
    EXPECT_FLOAT_EQ(content->transform().rect().height, 1000);

    Vector2 from = RectConversions::ScreenCenterOf(content->GetChild(0)->transform());
    const float s = canvas->scaleFactor();
    // The drag is given in pixels, so 300 canvas units are multiplied by the scale factor. The
    // content is 600 taller than the view, so 300 stays within its range.
    EventSystem::Current().QueueDrag(from, from + Vector2{0, 300 * s}, 6);
    engine.RunFrames(8);
    EXPECT_EQ(firstClicks, 0);
    // The button was pressed when the drag began, and the list taking over must release it without
    // a click.
    EXPECT_FALSE(first->isPressed());
    EXPECT_NEAR(content->transform().anchoredPosition().y, 300, 0.5);
}

TEST(UIEventTest, ListenersMayRemoveThemselvesWhileCalled) {
    UIEvent<int> ev;
    std::vector<int> seen;
    // The id is known only after AddListener returns, so the listener reads it through this
    // variable when it is called.
    int self = 0;
    self = ev.AddListener([&](int v) {
        seen.push_back(v);
        ev.RemoveListener(self);
    });
    ev.AddListener([&](int v) { seen.push_back(v * 10); });
    ev.Invoke(1);
    ev.Invoke(2);
    // The first call reaches both listeners, giving 1 and 10, although the first removes itself
    // halfway. The second call reaches only the other one, giving 20.
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(ev.listenerCount(), 1);
}

}  // namespace
