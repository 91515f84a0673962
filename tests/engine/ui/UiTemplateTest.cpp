/*
 * Builds a panel from a JSON template and checks that its fields reach the UI components. The text
 * is parsed once, instantiated under a canvas, and the objects are looked up by path to compare
 * their values. The test then clicks and raycasts the result, since correct fields alone would not
 * show that the parts work together.
 */
#include "UiTestSupport.h"

#include "engine/assets/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

using namespace uitest;

namespace {

// Object references are paths from the panel's root, not from the object that holds them: the
// ScrollRect on List names its own child as "List/Content", and the Button names its own object
// "Close".
constexpr const char* kPanel = R"({
  "name": "Panel",
  "rect": { "sizeDelta": [600, 400] },
  "components": [
    { "type": "Image", "sprite": "tpl-frame", "imageType": "Sliced", "color": "#FF0000", "fillCenter": false },
    { "type": "CanvasGroup", "alpha": 0.5 }
  ],
  "children": [
    { "name": "Close", "rect": { "anchoredPosition": [250, 150], "sizeDelta": [80, 80] },
      "components": [ { "type": "Image" }, { "type": "Button", "targetGraphic": "Close", "pressedColor": "#808080" } ] },
    { "name": "Title", "rect": { "anchoredPosition": [0, 150], "sizeDelta": [400, 60] },
      "components": [ { "type": "Text", "text": "商店", "fontSize": 48, "alignment": "MiddleCenter",
                        "effect": "Outline", "raycastTarget": false } ] },
    { "name": "List", "rect": { "anchoredPosition": [0, -50], "sizeDelta": [500, 250] },
      "components": [ { "type": "Image" }, { "type": "RectMask" }, { "type": "ScrollRect", "content": "List/Content" } ],
      "children": [ { "name": "Content",
                      "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0] },
                      "components": [ { "type": "GridLayoutGroup", "cellSize": [100, 100], "fitToContents": true } ] } ] }
  ]
})";

class UiTemplateTest : public UiTest {};

TEST_F(UiTemplateTest, APanelTemplateBindsItsUiFieldsAndReferences) {
    // The component types and the sprite are registered first, because the template refers to both
    // by name.
    RegisterUIComponents();
    SolidSprite("tpl-frame", 30, 30, {255, 255, 255, 255}, 10, {0, 0, 0, 255});
    auto tpl = Template::Parse("Panel", kPanel);
    ASSERT_NE(tpl, nullptr);
    Canvas* canvas = MakeCanvas();
    GameObject* panel = tpl->Instantiate(canvas->gameObject());
    ASSERT_NE(panel, nullptr);

    Image* frame = panel->GetComponent<Image>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->sprite()->name, "tpl-frame");
    EXPECT_EQ(frame->type(), Image::Type::Sliced);
    EXPECT_FALSE(frame->fillCenter());
    EXPECT_EQ(frame->color(), Color::red());
    EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha(), 0.5f);

    Button* close = panel->Find("Close")->GetComponent<Button>();
    ASSERT_NE(close, nullptr);
    // The reference names an object, but the field receives the Image on it.
    EXPECT_EQ(close->targetGraphic(), panel->Find("Close")->GetComponent<Image>());
    EXPECT_EQ(close->pressedColor, Color::FromRGB(0x808080));

    Text* title = panel->Find("Title")->GetComponent<Text>();
    EXPECT_EQ(title->text(), "商店");
    EXPECT_EQ(title->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(title->effect(), TextEffect::Outline);
    EXPECT_FALSE(title->raycastTarget());

    // The field is a reference wrapper, so get() is needed to compare the plain pointers.
    EXPECT_EQ(panel->Find("List")->GetComponent<ScrollRect>()->content.get(), panel->Find("List/Content"));

    // It works as built: the close button clicks, the title lets the press through to the frame.
    int clicks = 0;
    // The lambda counts into a local, which must outlive the frames run below.
    close->onClick.AddListener([&] { ++clicks; });
    EventSystem::Current().QueueClick(
        RectConversions::ScreenCenterOf(panel->Find("Close")->transform()));
    // Two frames leave room for the press and the release that make up a click.
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    // The title's centre is at y = 150, well inside the frame's border of 10, where the unfilled
    // frame draws nothing. It is still hit, so hits go by the rectangle and not by the drawn
    // quads.
    EXPECT_EQ(NameAt(RectConversions::ScreenCenterOf(panel->Find("Title")->transform())), "Panel");
}

}  // namespace
