#include <cmath>

#include "UiTestSupport.h"

using namespace uitest;

namespace {

// Follows the pointer like a board piece: keeps its offset to the pointer, lets rays through
// while dragged so that the release sees what lies below.
class Dragged : public Component,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IPointerClickHandler {
public:
    int begins = 0, drags = 0, ends = 0, clicks = 0;
    Vector2 deltaSum;
    Vector2 offset;
    std::string releasedOver;
    std::string releasedOverTag;
    Vector2 pressPosition;

    void OnBeginDrag(PointerEventData& e) override {
        ++begins;
        pressPosition = e.pressPosition;
        // The drag starts once the pointer has left the press by the threshold; the offset is
        // taken from the press so that the item does not jump.
        Vector2 p;
        if (RectConversions::ScreenPointToLocalPointInRectangle(*transform().parent(), e.pressPosition,
                                                                     p))
            offset = transform().localPosition().xy() - p;
        GetComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    }
    void OnDrag(PointerEventData& e) override {
        ++drags;
        deltaSum += e.delta;
        Vector2 p;
        if (RectConversions::ScreenPointToLocalPointInRectangle(*transform().parent(), e.position, p))
            transform().SetLocalPosition(Vector3(p + offset));
    }
    void OnEndDrag(PointerEventData& e) override {
        ++ends;
        GameObject* over = e.pointerCurrentRaycast.gameObject.get();
        releasedOver = over ? over->name() : "-";
        releasedOverTag = over ? over->tag() : "-";
        GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);
    }
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

class UiDragTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        GameObject* root = canvas->gameObject();
        board = MakeNode(root, "Board", {0, 0}, {1200, 1200});
        board->transform().SetLocalScale({0.5f, 0.5f, 1});  // a scaled parent on a letterboxed canvas
        slot = MakeImage(board, "Slot", {600, 0}, {300, 300})->gameObject();
        slot->SetTag("Slot");
        item = MakeImage(board, "Item", {-600, 0}, {300, 300})->gameObject();
        item->SetTag("Item");
        item->AddComponent<CanvasGroup>();
        drag = item->AddComponent<Dragged>();
    }
    Vector2 ScreenOf(GameObject* go) { return RectConversions::ScreenCenterOf(go->transform()); }

    Canvas* canvas = nullptr;
    GameObject* board = nullptr;
    GameObject* slot = nullptr;
    GameObject* item = nullptr;
    Dragged* drag = nullptr;
};

TEST_F(UiDragTest, DragFollowsPointerAndReleaseSeesWhatLiesBelow) {
    Vector2 from = ScreenOf(item) + Vector2{4, 3};  // off-centre: the offset must be kept
    Vector2 to = ScreenOf(slot) + Vector2{4, 3};
    EventSystem::Current().QueueDrag(from, to, 10);
    engine.RunFrames(13);

    EXPECT_EQ(drag->begins, 1);
    EXPECT_EQ(drag->drags, 10);
    EXPECT_EQ(drag->ends, 1);
    EXPECT_EQ(drag->clicks, 0);
    EXPECT_NEAR(drag->deltaSum.x, to.x - from.x, 1e-3);
    EXPECT_NEAR(drag->deltaSum.y, to.y - from.y, 1e-3);
    EXPECT_EQ(drag->pressPosition, from);
    EXPECT_EQ(drag->releasedOver, "Slot");
    EXPECT_EQ(drag->releasedOverTag, "Slot");
    // The item ends where the slot is, in the board's (scaled) space.
    Vector3 p = item->transform().localPosition();
    EXPECT_NEAR(p.x, 600, 0.01);
    EXPECT_NEAR(p.y, 0, 0.01);
    EXPECT_TRUE(item->GetComponent<CanvasGroup>()->blocksRaycasts());
}

TEST_F(UiDragTest, MovementBelowThresholdIsAClickNotADrag) {
    Vector2 at = ScreenOf(item);
    auto& events = EventSystem::Current();
    events.QueuePointerDown(at);
    events.QueuePointerMove(at + Vector2{3, 2}, Input::kMouseLeft, 1);
    events.QueuePointerUp(at + Vector2{3, 2}, Input::kMouseLeft, 2);
    engine.RunFrames(4);
    EXPECT_EQ(drag->begins, 0);
    EXPECT_EQ(drag->drags, 0);
    EXPECT_EQ(drag->ends, 0);
    EXPECT_EQ(drag->clicks, 1);
}

TEST_F(UiDragTest, TouchDragOfASecondFingerIsIndependent) {
    Vector2 from = ScreenOf(item), to = ScreenOf(slot);
    auto& events = EventSystem::Current();
    events.QueuePointerDown({5, 5}, 0);  // a finger resting on the bar
    events.QueueDrag(from, to, 5, 1);
    engine.RunFrames(8);
    EXPECT_EQ(drag->ends, 1);
    EXPECT_EQ(drag->releasedOver, "Slot");
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(UiDragTest, ScreenAndLocalPointsConvertOnAScaledLetterboxedCanvas) {
    const float s = 800.0f / 2276.0f;  // height-bound: bars on the left and right
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), s);
    Rect px = canvas->pixelRect();
    EXPECT_NEAR(px.x, (900 - 1280 * s) / 2, 1e-3);
    EXPECT_NEAR(px.width, 1280 * s, 1e-3);

    struct Case {
        Vector2 screen;
        Vector2 boardLocal;  // the board is scaled by 0.5 and centred
    } cases[] = {
        {{450, 400}, {0, 0}},
        {{450 + 100 * s, 400}, {200, 0}},
        {{450, 400 - 50 * s}, {0, -100}},
        {{px.x, 0}, {-1280, -2276}},
    };
    for (const Case& c : cases) {
        Vector2 local;
        ASSERT_TRUE(
            RectConversions::ScreenPointToLocalPointInRectangle(board->transform(), c.screen, local));
        EXPECT_NEAR(local.x, c.boardLocal.x, 1e-2);
        EXPECT_NEAR(local.y, c.boardLocal.y, 1e-2);
        // And back through world space.
        Vector2 back = canvas->WorldToScreen(board->transform().TransformPoint(Vector3(local)));
        EXPECT_NEAR(back.x, c.screen.x, 1e-2);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2);
    }

    GameObject* loose = GameObject::Create("NotInACanvas");
    Vector2 local{7, 7};
    EXPECT_FALSE(
        RectConversions::ScreenPointToLocalPointInRectangle(loose->transform(), {450, 400}, local));
    EXPECT_EQ(local, Vector2(0, 0));
    board->transform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(
        RectConversions::ScreenPointToLocalPointInRectangle(board->transform(), {450, 400}, local));
}

TEST_F(UiDragTest, SafeAreaIsReportedInCanvasUnits) {
    Screen::SetSize(450, 800);
    Screen::SetSafeArea(Rect{0, 0, 450, 720});  // a notch of 80 pixels at the top
    Rect safe = canvas->SafeArea();
    const float k = canvas->scaleFactor();  // the canvas fills the screen's height: 800 pixels
    EXPECT_NEAR(safe.y + safe.height, (720 - 400) / k, 1e-2);
    EXPECT_NEAR(safe.y, -1138, 1e-2);
    EXPECT_NEAR(safe.x, -640, 1e-2);
    EXPECT_NEAR(safe.width, 1280, 1e-2);
}

}  // namespace
