/*
 * Runs colour, alpha and fill tweens side by side on engine time, checking one midway, all at
 * their end values, and one whose target is destroyed while it is still running.
 */
#include "UiTestSupport.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

using namespace uitest;

namespace {

class UiTweensTest : public UiTest {};

TEST_F(UiTweensTest, ColoursAlphasAndFillsReachTheirEndAndStopWithTheirComponent) {
    Canvas* c = MakeCanvas();
    Image* img = MakeImage(c->gameObject(), "Image", {0, 0}, {100, 100});
    Text* text = MakeNode(c->gameObject(), "Text", {0, 200}, {100, 100})->AddComponent<Text>();
    CanvasGroup* group = c->gameObject()->AddComponent<CanvasGroup>();

    // The timer texts flash red and fade back to their colour.
    Color rest = text->color();
    text->SetColor(Color::red());
    ColorTo(text, rest, 0.3f).SetEase(Ease::Linear);
    Fade(group, 0, 0.5f);
    Fade(img, 0.25f, 0.5f);
    img->SetType(Image::Type::Filled);
    FillTo(img, 0.4f, 0.5f);
    engine.RunSeconds(0.15f);
    // Halfway through 0.3 s on a linear ease, green has covered half the way from red's 0 to its
    // resting value.
    EXPECT_NEAR(text->color().g, rest.g * 0.5f, 0.02f);
    EXPECT_GT(group->alpha(), 0);
    engine.RunSeconds(0.4f);
    // 0.55 s have now passed, beyond the longest tween, so the end values must be met exactly.
    EXPECT_EQ(text->color(), rest);
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_FLOAT_EQ(img->color().a, 0.25f);
    EXPECT_FLOAT_EQ(img->color().r, 1);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.4f);

    Fade(img, 1, 1);
    EXPECT_TRUE(Tweens::IsTweening(img));
    GameObject::Destroy(img->gameObject());
    engine.RunSeconds(0.2f);  // the tween of the destroyed image stops quietly
    // The cast picks the CanvasGroup overload; a null target yields an inactive tween.
    EXPECT_EQ(Fade(static_cast<CanvasGroup*>(nullptr), 1, 1).IsActive(), false);
}

}  // namespace
