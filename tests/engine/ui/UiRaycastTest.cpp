#include "UiTestSupport.h"

#include "engine/ui/RectMask.h"

using namespace uitest;

namespace {

class UiRaycastTest : public UiTest {};

TEST_F(UiRaycastTest, TopmostHitThroughGroupsMasksAndCanvases) {
    Canvas* canvas = MakeCanvas();
    GameObject* root = canvas->gameObject();
    MakeImage(root, "Background", {0, 0}, {1280, 2276});
    MakeImage(root, "A", {-100, 0}, {400, 400});
    MakeImage(root, "B", {100, 0}, {400, 400});  // later sibling: drawn over A

    // A panel whose group lets rays through, with a child that overrides its parents again.
    GameObject* ghost = MakeNode(root, "Ghost", {0, 600}, {600, 300});
    ghost->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    MakeImage(ghost, "GhostImage", {0, 0}, {600, 300});
    Image* solid = MakeImage(ghost, "Solid", {250, 0}, {100, 100});
    CanvasGroup* own = solid->gameObject()->AddComponent<CanvasGroup>();
    own->SetIgnoreParentGroups(true);

    MakeImage(root, "NoTarget", {0, -600}, {300, 300})->SetRaycastTarget(false);
    MakeImage(root, "Hidden", {400, -600}, {200, 200})->gameObject()->SetActive(false);
    MakeImage(root, "Disabled", {-400, -600}, {200, 200})->SetEnabled(false);

    GameObject* list = MakeNode(root, "List", {0, -1000}, {400, 100});
    list->AddComponent<RectMask>();
    MakeImage(list, "Cell", {0, 0}, {1000, 100});  // sticks out of the mask on both sides

    // A later canvas with a lower sorting order lies below the first one.
    Canvas* under = MakeCanvas("Under", -1);
    MakeImage(under->gameObject(), "UnderImage", {0, 0}, {1280, 2276});

    struct Case {
        Vector2 at;  // canvas units
        const char* expect;
    } cases[] = {
        {{-250, 0}, "A"},
        {{0, 0}, "B"},
        {{250, 0}, "B"},
        {{0, 600}, "Background"},  // the ghost panel does not block
        {{250, 600}, "Solid"},     // ignoreParentGroups blocks again
        {{0, -600}, "Background"},
        {{400, -600}, "Background"},
        {{-400, -600}, "Background"},
        {{0, -1000}, "Cell"},
        {{300, -1000}, "Background"},  // clipped by the mask
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameAt(OnScreen(canvas, c.at)), c.expect) << c.at.x << "," << c.at.y;

    // Outside the canvas (the bar on the left) nothing is hit.
    EXPECT_EQ(NameAt({10, 400}), "-");

    auto all = EventSystem::Current().RaycastAll(OnScreen(canvas, {0, 0}));
    std::vector<std::string> names;
    for (auto& r : all) names.push_back(r.gameObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "Background", "UnderImage"}));
    EXPECT_GT(all[0].depth, all[1].depth);

    canvas->SetSortingOrder(-2);
    EXPECT_EQ(NameAt(OnScreen(canvas, {0, 0})), "UnderImage");
}

TEST_F(UiRaycastTest, DestroyedAndReorderedObjectsFollowTheTree) {
    Canvas* canvas = MakeCanvas();
    Image* a = MakeImage(canvas->gameObject(), "A", {0, 0}, {200, 200});
    MakeImage(canvas->gameObject(), "B", {0, 0}, {200, 200});
    Vector2 p = OnScreen(canvas, {0, 0});
    EXPECT_EQ(NameAt(p), "B");
    a->gameObject()->SetAsLastSibling();
    EXPECT_EQ(NameAt(p), "A");
    GameObject::Destroy(a->gameObject());
    EXPECT_EQ(NameAt(p), "B");
}

}  // namespace
