/*
 * Draws whole UI trees into an offscreen target and checks the resulting pixels. A test builds its
 * canvases, calls Render once, then reads single points with At or counts matching pixels with
 * Count. Both take canvas units and convert them to screen points, so the expected places can be
 * worked out from the positions and sizes given to the objects. Comparisons allow a tolerance,
 * because blending and smoothed edges do not give exact bytes.
 */
#include <cstdlib>

#include "UiTestSupport.h"

#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"

using namespace uitest;

namespace {

// A graphic with its own mesh: a right triangle with the right angle at the rectangle's
// bottom-left corner.
class Triangle : public Graphic {
protected:
    // The vertices are bottom-left, bottom-right and top-left, so the long side falls from the
    // top-left to the bottom-right corner and the upper right half stays empty.
    void OnBuildMesh(MeshBuilder& vh) override {
        Rect r = GetPixelAdjustedRect();
        Color32 c = ToColor32(color_);
        vh.AddVert(r.min(), c, {0, 0});
        vh.AddVert({r.x + r.width, r.y}, c, {1, 0});
        vh.AddVert({r.x, r.y + r.height}, c, {0, 1});
        vh.AddTriangle(0, 1, 2);
    }
};

// Alpha is left out of the comparison; the colour channels alone decide.
bool Near(Color32 a, Color32 b, int tol = 4) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string Str(Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

class UiRenderTest : public UiTest {
protected:
    void Render() {
        target = std::make_unique<OffscreenTarget>(Screen::width(), Screen::height());
        // A failed ASSERT leaves only this helper, not the test that called it, but it does keep
        // the renderer from being built on a bad target.
        ASSERT_TRUE(target->ok());
        backend = std::make_unique<SdlRenderer>(target->renderer());
        ui.Render(*backend);
    }
    Color32 At(Canvas* c, Vector2 canvasPoint) {
        return target->PixelAtScreen(c->CanvasToScreen(canvasPoint));
    }
    // How many pixels of a canvas rectangle are close to a colour.
    int Count(Canvas* c, Rect r, Color32 color, int tol = 40) {
        Vector2 a = c->CanvasToScreen(r.min()), b = c->CanvasToScreen(r.max());
        int n = 0;
        // Runs upwards from the rectangle's lower edge, as screen y grows in the same direction as
        // canvas y. The 0.5 added below samples pixel centres.
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (Near(target->PixelAtScreen({x + 0.5f, y + 0.5f}), color, tol)) ++n;
        return n;
    }

    // The backend draws through the target's renderer, so it is declared after the target and is
    // destroyed before it.
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer ui;
};

const Color32 kBlue{0, 0, 255, 255};

TEST_F(UiRenderTest, TreeDrawsInOrderWithGroupsMasksSlicesFillsAndCustomMeshes) {
    Canvas* canvas = MakeCanvas();
    GameObject* root = canvas->gameObject();
    MakeImage(root, "Background", {0, 0}, {1280, 2276}, {0, 0, 1, 1});

    Image* red = MakeImage(root, "Red", {-400, 800}, {200, 200});
    red->SetSprite(SolidSprite("render-red", 8, 8, {255, 0, 0, 255}));

    GameObject* faded = MakeNode(root, "Faded", {0, 800}, {200, 200});
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(faded, "White", {0, 0}, {200, 200});

    GameObject* mask = MakeNode(root, "Mask", {400, 800}, {200, 200});
    mask->AddComponent<RectMask>();
    // Green spans x from 100 to 700 but the mask only 300 to 500, so the probe at 560 lies on the
    // image and outside the mask.
    MakeImage(mask, "Green", {0, 0}, {600, 200}, {0, 1, 0, 1});

    Image* sliced = MakeImage(root, "Sliced", {-400, 0}, {300, 300});
    // The borders of 40 keep their size in the 300 wide image: the left one covers x from -550 to
    // -510, which the probes at -530 hit.
    sliced->SetSprite(SolidSprite("render-nine", 120, 120, {255, 255, 0, 255}, 40, {0, 0, 0, 255}));
    sliced->SetType(Image::Type::Sliced);

    Image* fill = MakeImage(root, "Fill", {400, 0}, {300, 100}, {1, 0, 0, 1});
    fill->SetType(Image::Type::Filled);
    // Half of 250 to 550 ends at x = 400, between the probes at 300 and 500.
    fill->SetFillAmount(0.5f);

    // The corners are (-150, -650), (150, -650) and (-150, -350). The probe at (-120, -620) is
    // near the right angle; (120, -380) is inside the rectangle but beyond the long side.
    Triangle* tri = MakeNode(root, "Triangle", {0, -500}, {300, 300})->AddComponent<Triangle>();
    tri->SetColor({1, 0, 1, 1});

    Image* tinted = MakeImage(root, "Tinted", {400, -500}, {200, 200});
    // The tint multiplies the white colour: 0.5 x 255 is 127.5, which becomes 128.
    tinted->SetTint({0.5f, 0.5f, 0.5f, 1});

    // A canvas sorted above, drawn over the first one.
    Canvas* top = MakeCanvas("Top", 5);
    // Covers only x from -450 to -350 of the red sprite, which leaves -460 free to show red.
    MakeImage(top->gameObject(), "Over", {-400, 800}, {100, 100}, {0, 1, 1, 1});

    Render();
    // For the faded group, white at alpha 0.5 over blue gives about 128 for red and green, while
    // blue stays at 255.
    struct Case {
        const char* what;
        Vector2 at;
        Color32 color;
    } cases[] = {
        {"background", {0, 300}, kBlue},
        {"sprite", {-460, 800}, {255, 0, 0, 255}},
        {"canvas on top", {-400, 800}, {0, 255, 255, 255}},
        {"half-transparent group", {0, 800}, {128, 128, 255, 255}},
        {"inside mask", {400, 800}, {0, 255, 0, 255}},
        {"clipped by mask", {560, 800}, kBlue},
        {"slice border", {-530, 0}, {255, 255, 0, 255}},
        {"slice centre", {-400, 0}, {0, 0, 0, 255}},
        {"slice corner", {-530, 130}, {255, 255, 0, 255}},
        {"filled half", {300, 0}, {255, 0, 0, 255}},
        {"unfilled half", {500, 0}, kBlue},
        {"triangle", {-120, -620}, {255, 0, 255, 255}},
        {"outside triangle", {120, -380}, kBlue},
        {"tint", {400, -500}, {128, 128, 128, 255}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(At(canvas, c.at), c.color)) << c.what << ": " << Str(At(canvas, c.at));

    // The bars beside the canvas.
    EXPECT_TRUE(Near(target->PixelAt(5, 400), {23, 23, 28, 255}, 0)) << Str(target->PixelAt(5, 400));
    // The canvas is about 450 pixels wide and centred in 900, so it covers roughly 225 to 675, and
    // x = 5 and x = 894 lie in the two bars.
    EXPECT_TRUE(Near(target->PixelAt(894, 10), {23, 23, 28, 255}, 0));
    // Images of one sprite and plain colours batch into few draw calls.
    EXPECT_LE(backend->lastDrawCalls(), 8);
}

TEST_F(UiRenderTest, TextsDrawTheirGlyphsInsideTheirRectangle) {
    Canvas* canvas = MakeCanvas();
    GameObject* root = canvas->gameObject();
    MakeImage(root, "Background", {0, 0}, {1280, 2276}, {0, 0, 1, 1});
    auto makeText = [&](const char* s, Vector2 pos, TextEffect fx) {
        Text* t = MakeNode(root, "Text", pos, {600, 200})->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(120);
        t->SetColor(Color::white());
        t->SetAlignment(TextAnchor::MiddleCenter);
        t->SetEffect(fx);
        t->SetEffectColor(Color::black());
        t->SetEffectDistance({6, -6});
        return t;
    };
    makeText("你好", {0, 600}, TextEffect::None);
    makeText("<color=#FF0000>红</color>白", {0, 0}, TextEffect::Outline);
    makeText("影子", {0, -600}, TextEffect::Shadow);
    Render();

    const Color32 white{255, 255, 255, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // Glyphs fill a fair part of their 240 x 120 block and nothing spills far outside it.
    EXPECT_GT(Count(canvas, {-130, 540, 260, 120}, white), 300);
    // The text's rectangle ends at y = 700, so this strip lies directly above it.
    EXPECT_EQ(Count(canvas, {-300, 700, 600, 100}, white), 0);
    // Two glyphs of 120 centred on x = 0 meet at 0, so the left half holds the tagged glyph and
    // the right half the plain one.
    EXPECT_GT(Count(canvas, {-130, -60, 130, 120}, red), 100);         // the tagged glyph is red
    EXPECT_EQ(Count(canvas, {0, -60, 130, 120}, red), 0);              // the other one is not
    EXPECT_GT(Count(canvas, {-130, -60, 260, 120}, black, 30), 100);   // its outline
    // The shadow is offset by (6, -6), so the area reaches 10 further to the right and 10 further
    // down than the glyph block.
    EXPECT_GT(Count(canvas, {-130, -670, 270, 130}, black, 30), 100);  // the shadow
}

}  // namespace
