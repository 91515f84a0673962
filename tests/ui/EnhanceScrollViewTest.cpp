// The carousels built in code on linear curves: an item's local position along the axis is
// (its curve position - 0.5) x the total size, its curve position being wrapped into 0..1.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectConversions.h"
#include "support/GameTestSupport.h"
#include "support/LogCapture.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/VEnhanceScrollView.h"

namespace {

// With five items the carousel's total size is 5 x 200 = 1000, so 1 px of drag is worth 0.001 of
// the value. The pixel distances and tolerances in the tests below rest on that.
constexpr float kCell = 200;

// Subtracting the floor rather than truncating brings negatives up into the same range: 1.37 and
// -0.63 both give 0.37. A whole number gives 0, so 1 is not reached.
float Wrap(float t) {
    return t - std::floor(t);
}

// Lets one set of helpers drive both carousels, whose value, cell size and item types have
// different names. The primary template is only declared, so a view without a specialisation does
// not compile.
template <class View>
struct Kit;
template <>
struct Kit<VEnhanceScrollView> {
    using Item = VMyUIEnhanceItem;
    using UDrag = VUDragEnhanceView;
    using Drag = VDragEnhanceView;
    // Returns the view's own property by reference, so a read through it sees the value of the
    // moment, in the middle of a glide too.
    static BindableProperty<float>& Value(VEnhanceScrollView* v) { return v->curVerticalValue; }
    static void SetCell(VEnhanceScrollView* v, float size) { v->cellHeight = size; }
    static float Along(Vector3 p) { return p.y; }
    static float Across(Vector3 p) { return p.x; }
    static Vector2 Screen(float along) { return {0, along}; }
};
template <>
struct Kit<EnhanceScrollView> {
    using Item = MyUIEnhanceItem;
    using UDrag = UDragEnhanceView;
    using Drag = DragEnhanceView;
    static BindableProperty<float>& Value(EnhanceScrollView* v) { return v->curHorizontalValue; }
    static void SetCell(EnhanceScrollView* v, float size) { v->cellWidth = size; }
    static float Along(Vector3 p) { return p.x; }
    static float Across(Vector3 p) { return p.y; }
    static Vector2 Screen(float along) { return {along, 0}; }
};

// What Make() hands back: plain pointers into the scene, owning nothing. They dangle once a test
// destroys the view's object or the mark, so a case does that as its last step.
template <class View>
struct Carousel {
    using K = Kit<View>;
    View* view = nullptr;
    std::vector<typename K::Item*> items;
    GameObject* mark = nullptr;

    float Value() const { return K::Value(view).Value(); }
    // Item k's curve position, wrapped into 0..1.
    float Position(int k) const { return Wrap(Value() + items[k]->CenterOffSet()); }
    float Along(int k) const { return K::Along(items[k]->transform().localPosition()); }
    // Compares the view's current centre item by identity. The result is -1 when that item is null
    // or not one of this carousel's own, so a missing centre fails an index check instead of
    // crashing the test.
    int CenterIndex() const {
        for (std::size_t k = 0; k < items.size(); ++k)
            if (view->curCenterItem.get() == items[k]) return static_cast<int>(k);
        return -1;
    }
};

// Each test builds its carousels under one shared canvas and drives them either through queued
// screen input or by calling the view's handlers. Nothing moves until frames are run, so each
// action is followed by enough virtual time for its effect.
class EnhanceScrollViewTest : public GameTest {
  protected:
    void SetUp() override { canvas = GameObject::Create("Canvas")->AddComponent<Canvas>(); }

    // Items of 150 x 150 under a 1200 x 1200 drag area, each with a button and both drag views;
    // `configure` sets what a template would, before the carousel's first frame.
    template <class View>
    Carousel<View> Make(int count, std::function<void(View*)> configure = {}) {
        using K = Kit<View>;
        Carousel<View> c;
        GameObject* root = GameObject::Create("Carousel", canvas->gameObject());
        root->transform().SetSizeDelta({1200, 1200});
        root->AddComponent<Image>()->SetColor(Color::clear());
        auto* areaDrag = root->AddComponent<typename K::UDrag>();
        for (int k = 0; k < count; ++k) {
            GameObject* go = GameObject::Create("Item" + std::to_string(k), root);
            go->transform().SetSizeDelta({150, 150});
            go->AddComponent<Image>();
            go->AddComponent<Button>();
            c.items.push_back(go->AddComponent<typename K::Item>());
            go->AddComponent<typename K::UDrag>();
            go->AddComponent<typename K::Drag>();
        }
        // As a child of the canvas, the mark does not count in the items' sibling order, and
        // destroying the carousel's root leaves it behind. The looping tests therefore destroy it
        // separately.
        c.mark = GameObject::Create("Mark", canvas->gameObject());  // not among the items
        // The view joins the root once the items exist. The settings below have to be in place
        // before the frame run at the end of this function, in which the carousel sets itself up
        // from them.
        c.view = root->AddComponent<View>();
        View* v = c.view;
        v->inputType = EnhanceInputSystemType::UIEventInput;
        // A straight line of slope 1 from -0.5 to 0.5: a curve position of 0.7 gives 0.2, which is
        // 200 px off the middle with five items. Looping carries an item leaving one end in at the
        // other.
        v->positionCurve =
            AnimationCurve({{0, -0.5f, 1, 1}, {1, 0.5f, 1, 1}}, AnimationCurve::WrapMode::Loop);
        v->scaleCurve = AnimationCurve({{0, 0.5f}, {0.5f, 1}, {1, 0.5f}}, AnimationCurve::WrapMode::Loop);
        K::SetCell(v, kCell);
        v->isselect = c.mark;
        // The list order is the item index, so items[k] here and index k in the view mean the same
        // item.
        for (auto* item : c.items) v->listEnhanceItems.emplace_back(item);
        areaDrag->SetScrollView(v);
        // Runs after the defaults, so a test can override any of them, such as the input type, and
        // before the first frame, so the start index it sets still counts.
        if (configure) configure(v);
        engine.RunFrames(1);
        return c;
    }
    // A point of the drag area beside the items, on the screen.
    Vector2 BesideItems(GameObject* root) const {
        // The items are 150 wide and sit around x = 0, so x = 500 misses them while staying on the
        // 1200 wide area. The drag then lands on the area's own drag view instead of an item's.
        Vector3 world = root->transform().TransformPoint({500, -500, 0});
        return RectConversions::WorldToScreenPoint(canvas, world);
    }
    void Click(Component* c) {
        // The click is only queued here. The frames after it let the event system deliver it, so a
        // glide it starts is already under way when this returns.
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(c->transform()));
        engine.RunFrames(2);
    }

    Canvas* canvas = nullptr;
};

// Checks the resting layout for odd, even and large counts and for starts at either end of the
// list.
TEST_F(EnhanceScrollViewTest, StartsWithTheStartItemInTheMiddleOfTheCurve) {
    struct Case {
        int count, start;
        float firstOffset, lastOffset;
    } cases[] = {
        {5, 2, -0.4f, 0.4f},
        {5, 0, -0.4f, 0.4f},
        {4, 3, -0.5f, 0.25f},
        {3, 1, -0.3333f, 0.3333f},
        // 10000 / 32 = 312.5 rounds to the even 312.
        {32, 5, -0.0312f * 16, 0.0312f * 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items from " + std::to_string(c.start));
        auto car =
            Make<VEnhanceScrollView>(c.count, [&](VEnhanceScrollView* v) { v->startCenterIndex = c.start; });
        // The offset is (k - count / 2) x step, with whole-number division and the step 1 / count
        // rounded to four decimals. Four items: (0 - 2) x 0.25 = -0.5 for the first and (3 - 2) x
        // 0.25 = 0.25 for the last.
        EXPECT_FLOAT_EQ(car.items.front()->CenterOffSet(), c.firstOffset);
        EXPECT_FLOAT_EQ(car.items.back()->CenterOffSet(), c.lastOffset);
        EXPECT_EQ(car.items[1]->CurveOffSetIndex(), 1);
        EXPECT_EQ(car.CenterIndex(), c.start);
        EXPECT_EQ(car.view->GetSelectid(), c.start);
        EXPECT_NEAR(car.Position(c.start), 0.5f, 1e-5f);
        // With five items an error of 1e-5 in the curve position is 1e-5 x 1000 = 0.01 px along
        // the axis, so this tolerance matches the one above.
        EXPECT_NEAR(car.Along(c.start), 0, 0.01f);
        EXPECT_FLOAT_EQ(car.items[c.start]->transform().localScale().x, 1);
        EXPECT_FLOAT_EQ(car.items[c.start]->transform().localPosition().z, 1);
        // Drawn over the others, with the marker on it.
        if (c.count <= 5) {
            EXPECT_EQ(car.items[c.start]->gameObject()->GetSiblingIndex(), c.count - 1);
        }
        ASSERT_TRUE(car.mark->activeSelf());
        EXPECT_NEAR(car.mark->transform().position().y, car.items[c.start]->transform().position().y - 0.03f,
                    1e-3f);
        EXPECT_FLOAT_EQ(car.mark->transform().localScale().x, 1.5f);
        // The cases share one canvas, so each clears its carousel away at once. Left in place, it
        // would overlap the next one.
        GameObject::DestroyImmediate(car.view->gameObject());
        GameObject::DestroyImmediate(car.mark);
    }
}

// Up moves to the next higher index and down to the next lower one. The first two cases cross the
// ends of the list, 4 to 0 and 0 to 4.
TEST_F(EnhanceScrollViewTest, StepButtonsWrapAroundTheEnds) {
    struct Case {
        int start;
        bool up;
        int expected;
    } cases[] = {{4, true, 0}, {0, false, 4}, {2, true, 3}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.up ? " up" : " down"));
        auto car = Make<VEnhanceScrollView>(5, [&](VEnhanceScrollView* v) { v->startCenterIndex = c.start; });
        c.up ? car.view->OnBtnUpClick() : car.view->OnBtnDownClick();
        // Outlasts the glide, which the drag test below finds still running after 0.1 s and
        // finished after 0.25 s.
        engine.RunSeconds(0.3f);
        EXPECT_EQ(car.CenterIndex(), c.expected);
        EXPECT_NEAR(car.Position(c.expected), 0.5f, 1e-5f);
        EXPECT_NEAR(car.Along(c.expected), 0, 0.01f);
        EXPECT_TRUE(car.mark->activeSelf());
        GameObject::DestroyImmediate(car.view->gameObject());
        GameObject::DestroyImmediate(car.mark);
    }
}

TEST_F(EnhanceScrollViewTest, ClicksChooseAnItemOnlyWhileIdle) {
    auto car = Make<VEnhanceScrollView>(5, [](VEnhanceScrollView* v) { v->startCenterIndex = 2; });
    Click(car.items[2]);
    EXPECT_FALSE(car.view->enableLerpTween) << "the centre item was clicked";
    EXPECT_FLOAT_EQ(car.Value(), 0.5f);

    // Item 3 has the offset 0.2, so it lies 200 px from the middle and needs the value 0.3 to
    // reach it: 0.3 + 0.2 = 0.5.
    Click(car.items[3]);
    ASSERT_TRUE(car.view->enableLerpTween);
    EXPECT_FALSE(car.mark->activeSelf()) << "no marker while gliding";
    Click(car.items[4]);  // refused while gliding
    engine.RunSeconds(0.5f);
    // Had the click on item 4 been taken, the glide would have ended there, with the value at 0.1
    // instead of 0.3.
    EXPECT_EQ(car.CenterIndex(), 3);
    EXPECT_NEAR(car.Value(), 0.3f, 1e-5f);
    EXPECT_NEAR(car.Along(3), 0, 0.01f);
    EXPECT_TRUE(car.mark->activeSelf());

    // Buttons switched off come back 0.2 s after the next glide; then a click moves item 4 in.
    car.view->SetButtonAct(false);
    EXPECT_FALSE(car.items[4]->uButton->enabled());
    car.view->OnBtnDownClick();
    // Has to cover both the glide and the 0.2 s after it, or the buttons would still be off for
    // the click on item 4.
    engine.RunSeconds(0.5f);
    EXPECT_EQ(car.CenterIndex(), 2);
    EXPECT_TRUE(car.items[4]->uButton->enabled());
    Click(car.items[4]);
    engine.RunSeconds(0.3f);
    EXPECT_EQ(car.CenterIndex(), 4);
    EXPECT_NEAR(car.Position(4), 0.5f, 1e-5f);
}

// The value is not wrapped, so the glide has to end in the turn where the drag stopped. For 2.05,
// item 4 is at 2.05 + 0.4 = 2.45, the nearest to a middle at 2.5, so the target is 2.1 and not
// 0.1.
TEST_F(EnhanceScrollViewTest, TheEndOfADragGlidesToTheNearestItem) {
    struct Case {
        float endValue;
        int expected;
        float target;
    } cases[] = {
        {1.37f, 3, 1.3f},    // item 3 at 1.5: the centre after wrapping
        {-0.63f, 3, -0.7f},  // below zero the centre is at -0.5
        {2.05f, 4, 2.1f},
        {0.5f, 2, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endValue);
        auto car = Make<VEnhanceScrollView>(5, [](VEnhanceScrollView* v) { v->startCenterIndex = 2; });
        // Dividing by the factor turns the wanted change of value into pixels: 0.87 / 0.001 = 870
        // for the first case. The 0.3 across the axis must not count; it would shift the value by
        // 0.0003, more than the tolerance below.
        car.view->OnDragEnhanceViewMove({0.3f, (c.endValue - 0.5f) / car.view->factor});
        EXPECT_NEAR(car.Value(), c.endValue, 1e-4f);
        EXPECT_NEAR(car.Position(2), Wrap(c.endValue), 1e-4f) << "the items follow the drag at once";
        car.view->OnDragEnhanceViewEnd();
        // The new centre item is settled when the drag ends, before the glide has brought it to
        // the middle.
        EXPECT_EQ(car.CenterIndex(), c.expected);
        engine.RunSeconds(0.1f);
        // The last case stops exactly on an item, so there may be nothing left to glide.
        if (c.endValue != c.target) {
            EXPECT_TRUE(car.view->enableLerpTween);
        }
        engine.RunSeconds(0.15f);
        EXPECT_FALSE(car.view->enableLerpTween);
        EXPECT_NEAR(car.Value(), c.target, 1e-4f);
        EXPECT_NEAR(car.Along(c.expected), 0, 0.1f);
        GameObject::DestroyImmediate(car.view->gameObject());
        GameObject::DestroyImmediate(car.mark);
    }
}

TEST_F(EnhanceScrollViewTest, UiDragsMoveTheValueByTheFactorAndSnapAtTheEnd) {
    auto car = Make<VEnhanceScrollView>(5, [](VEnhanceScrollView* v) { v->startCenterIndex = 2; });
    int changes = 0;
    Action<> counter([&changes] { ++changes; });
    // The event belongs to the class and not to one carousel, and the counter refers to a local
    // variable. It must be removed before the test ends, or a later carousel would call into a
    // dead stack frame.
    VEnhanceScrollView::AddOnDirChange(counter);
    Vector2 from = BesideItems(car.view->gameObject());
    EventSystem::Current().QueueDrag(from, from + Vector2{0, 150}, 10);
    // One frame for the press and one for each of the ten moves. The pointer is still down here,
    // so the value is read before the snap: 0.5 + 150 x 0.001 = 0.65.
    engine.RunFrames(11);
    EXPECT_NEAR(car.Value(), 0.65f, 1e-4f);
    EXPECT_EQ(car.view->dir, 1);
    engine.RunFrames(2);  // the release
    engine.RunSeconds(0.3f);
    VEnhanceScrollView::RemoveOnDirChange(counter);
    // At 0.65 item 1 is at 0.45 and item 2 at 0.65, so item 1 is nearer to 0.5 and the value goes
    // on to 0.7.
    EXPECT_EQ(car.CenterIndex(), 1);
    EXPECT_NEAR(car.Value(), 0.7f, 1e-4f);
    EXPECT_EQ(changes, 11);  // ten moves and the glide's target

    Vector2 down = BesideItems(car.view->gameObject());
    EventSystem::Current().QueueDrag(down, down - Vector2{0, 50}, 5);
    engine.RunFrames(6);
    EXPECT_EQ(car.view->dir, 0);
}

TEST_F(EnhanceScrollViewTest, BadSettingsAreReportedAndTheCarouselStillWorks) {
    LogCapture log;
    auto car = Make<VEnhanceScrollView>(5, [](VEnhanceScrollView* v) { v->startCenterIndex = 7; });
    EXPECT_TRUE(log.Has(LogLevel::Error, "## 起始索引越界 ##"));
    // An index outside 0..4 falls back to the middle item, 5 / 2 = 2 in whole numbers.
    EXPECT_EQ(car.CenterIndex(), 2);
    EXPECT_NEAR(car.Position(2), 0.5f, 1e-5f);

    log.Clear();
    auto world = Make<VEnhanceScrollView>(
        5, [](VEnhanceScrollView* v) { v->inputType = EnhanceInputSystemType::WorldInput; });
    EXPECT_TRUE(log.Has(LogLevel::Error, "## 拖拽摄像机未设置 ##"));
    EXPECT_EQ(world.view->gameObject()->GetComponent<VEnhanceScrollViewDragController>(), nullptr);

    log.Clear();
    // With no items even the default start index is out of range. The step and the drag after it
    // must get by without a centre item, and the selected index stays -1.
    auto empty = Make<VEnhanceScrollView>(0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "## 起始索引越界 ##"));
    empty.view->OnBtnUpClick();
    empty.view->OnDragEnhanceViewMove({0, 40});
    empty.view->OnDragEnhanceViewEnd();
    engine.RunFrames(3);
    EXPECT_EQ(empty.view->GetSelectid(), -1);
}

TEST_F(EnhanceScrollViewTest, TheHorizontalTwinLaysOutAlongXAndTakesTouchesThroughItsCamera) {
    auto car = Make<EnhanceScrollView>(5, [this](EnhanceScrollView* v) {
        v->inputType = EnhanceInputSystemType::WorldInput;
        v->sourceCamera = canvas;
        // The fixed coordinate across the axis. Here it is y, and all five items must share it
        // wherever they are along x.
        v->yFixedPositionValue = 40;
        v->startCenterIndex = 4;
    });
    EXPECT_NEAR(car.Along(4), 0, 0.01f);
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(car.items[k]->transform().localPosition().y, 40);
    auto* controller = car.view->gameObject()->GetComponent<EnhanceScrollViewDragController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->rayCastMask, EnhanceLayers::MaskOf("UI"));

    car.view->OnBtnRightClick();  // the last wraps to the first
    engine.RunSeconds(0.3f);
    EXPECT_EQ(car.CenterIndex(), 0);
    EXPECT_NEAR(car.Along(0), 0, 0.01f);

    // A finger on item 1 drags it 120 px to the left: picked by the ray cast, moved, then snapped.
    float before = car.Value();
    // Item 0 is in the middle, so item 1 starts 200 px to its right. Moving 120 px left puts item
    // 1 at 80 and item 0 at -120, which makes item 1 the nearest on release.
    Vector2 from = RectConversions::ScreenCenterOf(car.items[1]->transform());
    EventSystem::Current().QueueDrag(from, from - Vector2{120, 0}, 6, 0);
    engine.RunFrames(7);
    // Read while the finger is still down; the release two frames later clears the target.
    EXPECT_EQ(controller->dragTarget.get(), car.items[1]->gameObject());
    EXPECT_NEAR(car.Value(), before - 0.12f, 1e-4f);
    engine.RunFrames(2);
    EXPECT_EQ(controller->dragTarget.get(), nullptr);
    engine.RunSeconds(0.3f);
    EXPECT_EQ(car.CenterIndex(), 1);
    EXPECT_NEAR(car.Along(1), 0, 0.01f);

    // Outside the camera's viewport nothing is picked.
    EXPECT_EQ(controller->RayCast(canvas, {-10, -10}), nullptr);
}

}  // namespace
