#include "UiTestSupport.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

using namespace uitest;

namespace {

class UiScrollLayoutTest : public UiTest {
protected:
    // A 400 x 400 masked viewport with a content of n cells of 100, anchored to the top.
    void MakeList(int n) {
        canvas = MakeCanvas();
        view = MakeImage(canvas->gameObject(), "View", {0, 0}, {400, 400})->gameObject();
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        content = MakeNode(view, "Content", {0, 0}, {0, 0});
        content->transform().SetAnchors({0, 1}, {1, 1});
        content->transform().SetPivot({0.5f, 1});
        auto* layout = content->AddComponent<VerticalLayoutGroup>();
        layout->fitToContents = true;
        scroll->content = content;
        for (int i = 0; i < n; ++i) MakeImage(content, "Cell" + std::to_string(i), {0, 0}, {50, 100});
        engine.Step(1 / 60.0f);
    }
    float ContentY() { return content->transform().anchoredPosition().y; }
    Vector2 Center() { return RectConversions::ScreenCenterOf(view->transform()); }

    Canvas* canvas = nullptr;
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(UiScrollLayoutTest, DragScrollsWithinBoundsAndFlingsWithInertia) {
    MakeList(10);
    const float s = canvas->scaleFactor();
    auto& events = EventSystem::Current();

    // Pulling down at the top stays at the top.
    events.QueueDrag(Center(), Center() - Vector2{0, 200 * s}, 5);
    engine.RunFrames(7);
    EXPECT_FLOAT_EQ(ContentY(), 0);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

    // Pushing far up stops at the bottom: 1000 of content in 400 of view.
    scroll->inertia = false;
    events.QueueDrag(Center() - Vector2{0, 150 * s}, Center() + Vector2{0, 150 * s}, 3);
    engine.RunFrames(6);
    EXPECT_NEAR(ContentY(), 300, 0.01);
    events.QueueDrag(Center() - Vector2{0, 150 * s}, Center() + Vector2{0, 550 * s}, 3);
    engine.RunFrames(6);
    EXPECT_NEAR(ContentY(), 600, 0.01);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);

    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(ContentY(), 0, 0.01);

    // A quick flick keeps moving after the release and slows down.
    scroll->inertia = true;
    events.QueueDrag(Center(), Center() + Vector2{0, 120 * s}, 2);
    engine.RunFrames(4);
    float atRelease = ContentY();
    engine.RunFrames(5);
    float later = ContentY();
    EXPECT_GT(later, atRelease);
    engine.RunFrames(600);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    EXPECT_LE(ContentY(), 600.01f);
}

TEST_F(UiScrollLayoutTest, WheelScrollsTheListUnderThePointer) {
    MakeList(10);
    EventSystem::Current().QueueScroll(Center(), {0, -2});  // wheel towards the user: further down the list
    engine.Step(1 / 60.0f);
    EXPECT_NEAR(ContentY(), 2 * scroll->scrollSensitivity, 0.01);
}

TEST_F(UiScrollLayoutTest, VerticalListPlacesActiveChildrenTopDown) {
    MakeList(3);
    auto* layout = content->GetComponent<VerticalLayoutGroup>();
    layout->padding = {10, 10, 20, 30};
    layout->spacing = 5;
    content->GetChild(1)->SetActive(false);
    UISystem::Current().UpdateLayout();
    // Content: 20 + 100 + 5 + 100 + 30 high, children full inner width (380).
    EXPECT_FLOAT_EQ(content->transform().rect().height, 255);
    struct Case {
        int child;
        Rect local;  // in the content's space, relative to its pivot (top centre)
    } cases[] = {{0, {-190, -120, 380, 100}}, {2, {-190, -225, 380, 100}}};
    for (const Case& c : cases) {
        RectTransform& t = content->GetChild(c.child)->transform();
        Vector2 pos = t.localPosition().xy();
        Rect r = t.rect();
        EXPECT_EQ((Rect{pos.x + r.x, pos.y + r.y, r.width, r.height}), c.local) << c.child;
    }
}

TEST_F(UiScrollLayoutTest, GridFillsRowsOfFittingColumns) {
    Canvas* c = MakeCanvas();
    GameObject* grid = MakeNode(c->gameObject(), "Grid", {0, 0}, {500, 600});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 120};
    g->spacing = {50, 10};
    g->padding = {25, 25, 0, 0};
    g->childAlignment = TextAnchor::UpperCenter;
    for (int i = 0; i < 5; ++i) MakeNode(grid, "C" + std::to_string(i), {0, 0}, {10, 10});
    UISystem::Current().UpdateLayout();

    // 450 inner width fits 3 columns of 100 with 50 between (400 used, 25 left on each side).
    struct Case {
        int child;
        Vector2 topLeft;  // from the grid's top left
    } cases[] = {{0, {50, 0}}, {2, {350, 0}}, {3, {50, 130}}, {4, {200, 130}}};
    for (const Case& k : cases) {
        RectTransform& t = grid->GetChild(k.child)->transform();
        Vector2 tl = t.localPosition().xy() + Vector2{t.rect().x, t.rect().y + t.rect().height};
        EXPECT_NEAR(tl.x, -250 + k.topLeft.x, 1e-3) << k.child;
        EXPECT_NEAR(tl.y, 300 - k.topLeft.y, 1e-3) << k.child;
        EXPECT_EQ(t.rect().size(), Vector2(100, 120));
    }
}

}  // namespace
