/*
 * Checks the geometry an Image produces by building its mesh without drawing, then comparing
 * corners and texture coordinates with worked-out values. A test makes an image on a new canvas
 * with Make, sets sprite and type, and calls Quads, which turns the vertices back into rectangles
 * to compare. Positions are relative to the image's centre, so a 200 x 100 image runs from (-100,
 * -50) to (100, 50). A separate last test covers the conversion of colours to bytes.
 */
#include "UiTestSupport.h"

using namespace uitest;

namespace {

struct Quad {
    Vector2 min, max, uvMin, uvMax;
};

// The quads of a mesh built by AddQuad (vertices 0 and 2 are the corners).
std::vector<Quad> Quads(Graphic* g) {
    MeshBuilder vh;
    g->BuildMesh(vh);
    std::vector<Quad> out;
    const auto& v = vh.vertices();
    // Adding 3 to i keeps v[i + 2] in range and gives no quads for an empty mesh, where size() - 3
    // would wrap round.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({v[i].position, v[i + 2].position, v[i].uv, v[i + 2].uv});
    return out;
}

void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
}

class UiImageMeshTest : public UiTest {
protected:
    Image* Make(Vector2 size) {
        Canvas* c = MakeCanvas();
        return MakeImage(c->gameObject(), "Image", {0, 0}, size);
    }
};

TEST_F(UiImageMeshTest, FilledImagesCutGeometryAndTextureTogether) {
    // Origin 0 fills from the left or bottom, origin 1 from the right or top. Horizontal, origin
    // 1, amount 0.25: a quarter of 200 is 50, so x runs from 50 to 100 and u from 0.75 to 1.
    // Squeezing the whole texture into the smaller quad would give u from 0 instead.
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Vector2 min, max, uvMin, uvMax;
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {-100, -50}, {-50, 50}, {0, 0}, {0.25f, 1}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {50, -50}, {100, 50}, {0.75f, 0}, {1, 1}},
        {Image::FillMethod::Vertical, 0, 0.5f, {-100, -50}, {100, 0}, {0, 0}, {1, 0.5f}},
        {Image::FillMethod::Vertical, 1, 0.5f, {-100, 0}, {100, 50}, {0, 0.5f}, {1, 1}},
        {Image::FillMethod::Horizontal, 0, 1.0f, {-100, -50}, {100, 50}, {0, 0}, {1, 1}},
    };
    Image* img = Make({200, 100});
    img->SetSprite(SolidSprite("fill", 20, 10, {255, 0, 0, 255}));
    img->SetType(Image::Type::Filled);
    for (const Case& c : cases) {
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillAmount(c.amount);
        auto q = Quads(img);
        // Ends the test if there is no quad, because q[0] below would be out of range.
        ASSERT_EQ(q.size(), 1u);
        std::string what = std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin) + "/" +
                           std::to_string(c.amount);
        ExpectNear(q[0].min, c.min, what);
        ExpectNear(q[0].max, c.max, what);
        ExpectNear(q[0].uvMin, c.uvMin, what);
        ExpectNear(q[0].uvMax, c.uvMax, what);
    }
    // An amount of zero must give no quad at all, not one without width.
    img->SetFillAmount(0);
    EXPECT_TRUE(Quads(img).empty());
}

TEST_F(UiImageMeshTest, SlicedImagesKeepBordersAndShrinkThemWhenTooSmall) {
    const Sprite* nine = SolidSprite("nine", 30, 30, {255, 255, 255, 255}, 10, {0, 0, 0, 255});
    // The sprite's borders are 10, so 90 wide has edges at -45, -35, 35 and 45. At width 15 the
    // two borders would need 20, so each shrinks to 7.5 and they meet at 0. The middle column then
    // has no width, but its quads still count towards the nine.
    struct Case {
        Vector2 size;
        bool fillCenter;
        std::size_t quads;
        float xs[4];  // column edges
        float ys[4];  // row edges
    } cases[] = {
        {{90, 60}, true, 9, {-45, -35, 35, 45}, {-30, -20, 20, 30}},
        {{90, 60}, false, 8, {-45, -35, 35, 45}, {-30, -20, 20, 30}},
        {{15, 40}, true, 9, {-7.5f, 0, 0, 7.5f}, {-20, -10, 10, 20}},  // borders meet
    };
    for (const Case& c : cases) {
        Image* img = Make(c.size);
        img->SetSprite(nine);
        img->SetType(Image::Type::Sliced);
        img->SetFillCenter(c.fillCenter);
        auto q = Quads(img);
        ASSERT_EQ(q.size(), c.quads);
        // A border of 10 in a 30 pixel sprite ends at a third of the texture, and stays there when
        // the border is drawn smaller.
        const float uvs[4] = {0, 1 / 3.0f, 2 / 3.0f, 1};
        bool sawCentre = false;
        for (const Quad& k : q) {
            // Every quad spans neighbouring edges, with the texture's thirds to match.
            int col = -1, row = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(k.min.x - c.xs[i]) < 1e-4 && std::abs(k.max.x - c.xs[i + 1]) < 1e-4 &&
                    std::abs(k.uvMin.x - uvs[i]) < 1e-4 && std::abs(k.uvMax.x - uvs[i + 1]) < 1e-4 && col < 0)
                    col = i;
                if (std::abs(k.min.y - c.ys[i]) < 1e-4 && std::abs(k.max.y - c.ys[i + 1]) < 1e-4 &&
                    std::abs(k.uvMin.y - uvs[i]) < 1e-4 && std::abs(k.uvMax.y - uvs[i + 1]) < 1e-4 && row < 0)
                    row = i;
            }
            EXPECT_GE(col, 0);
            EXPECT_GE(row, 0);
            if (col == 1 && row == 1) sawCentre = true;
        }
        // The count alone could hide a missing edge piece behind an unwanted centre, so the centre
        // is found by its place.
        EXPECT_EQ(sawCentre, c.fillCenter);
    }
}

TEST_F(UiImageMeshTest, SlicedWithoutBorderAndAspectAndNativeSize) {
    Image* img = Make({200, 100});
    img->SetSprite(SolidSprite("square", 30, 30, {0, 255, 0, 255}));
    img->SetType(Image::Type::Sliced);  // no border: drawn simple
    EXPECT_EQ(Quads(img).size(), 1u);

    img->SetType(Image::Type::Simple);
    img->SetPreserveAspect(true);
    // The largest square that fits into 200 x 100 is 100 x 100, centred: -50 to 50 both ways.
    auto q = Quads(img);
    ASSERT_EQ(q.size(), 1u);
    ExpectNear(q[0].min, {-50, -50}, "aspect");
    ExpectNear(q[0].max, {50, 50}, "aspect");

    img->SetNativeSize();
    EXPECT_EQ(img->transform().rect().size(), Vector2(30, 30));
}

TEST(UiColorTest, EightBitColoursClampAndRoundHalvesToEven) {
    // 127.5 goes up to 128 and 126.5 down to 126, both even; rounding halves up would give 127 for
    // the second. -1 and 2 clamp to 0 and 255.
    EXPECT_EQ(ToColor32({127.5f / 255, 126.5f / 255, -1, 2}), (Color32{128, 126, 0, 255}));
}

}  // namespace
