/*
 * Checks which quads a tiled image builds along one row as its texture offset and fill change. One
 * image, 250 units wide and exactly one 100x50 tile high, runs through a table of cases. Each
 * rebuilds the mesh, reduces it to horizontal spans and compares them with the expected ones.
 */
#include "UiTestSupport.h"

#include "engine/ui/TiledImage.h"

using namespace uitest;

namespace {

struct Piece {
    float x0, x1, u0, u1;
};

// Takes four vertices per quad and treats vertices i and i + 2 as opposite corners, which gives
// both the span and its texture range.
std::vector<Piece> Columns(Graphic* g) {
    MeshBuilder vh;
    g->BuildMesh(vh);
    std::vector<Piece> out;
    const auto& v = vh.vertices();
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        EXPECT_NEAR(v[i].uv.y, 0, 1e-4);  // one row: the tile's full height
        EXPECT_NEAR(v[i + 2].uv.y, 1, 1e-4);
        out.push_back({v[i].position.x, v[i + 2].position.x, v[i].uv.x, v[i + 2].uv.x});
    }
    return out;
}

class UiTiledImageTest : public UiTest {};

TEST_F(UiTiledImageTest, TilesRepeatShiftedByTheOffsetAndCutByTheFill) {
    Canvas* canvas = MakeCanvas();
    GameObject* go = MakeNode(canvas->gameObject(), "Stripes", {0, 0}, {250, 50});
    TiledImage* img = go->AddComponent<TiledImage>();
    img->SetSprite(SolidSprite("tile-100x50", 100, 50, {255, 255, 255, 255}));

    struct Case {
        const char* what;
        float offset;
        Image::Type type;
        float fill;
        std::vector<Piece> pieces;
    };
    // The rect runs from -125 to 125. With offset 1.25 the left edge shows u = 0.75, so that tile
    // has 25 units left and ends at -100; fill 0.5 cuts at x = 0.
    const Case cases[] = {
        {"no offset", 0, Image::Type::Simple, 1, {{-125, -25, 0, 1}, {-25, 75, 0, 1}, {75, 125, 0, 0.5f}}},
        // A quarter tile to the left: the picture at the left edge is already a quarter in.
        {"moved left",
         -0.25f,
         Image::Type::Simple,
         1,
         {{-125, -50, 0.25f, 1}, {-50, 50, 0, 1}, {50, 125, 0, 0.75f}}},
        {"moved right",
         1.25f,
         Image::Type::Simple,
         1,
         {{-125, -100, 0.75f, 1}, {-100, 0, 0, 1}, {0, 100, 0, 1}, {100, 125, 0, 0.25f}}},
        {"half filled", -0.25f, Image::Type::Filled, 0.5f, {{-125, -50, 0.25f, 1}, {-50, 0, 0, 0.5f}}},
        {"empty", 0, Image::Type::Filled, 0, {}},
    };
    // The image is shared, so each case sets offset, type and fill anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img->SetTextureOffset({c.offset, 0});
        img->SetType(c.type);
        img->SetFillAmount(c.fill);
        auto got = Columns(img);
        ASSERT_EQ(got.size(), c.pieces.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x0, c.pieces[i].x0, 1e-3);
            EXPECT_NEAR(got[i].x1, c.pieces[i].x1, 1e-3);
            EXPECT_NEAR(got[i].u0, c.pieces[i].u0, 1e-4);
            EXPECT_NEAR(got[i].u1, c.pieces[i].u1, 1e-4);
        }
    }
    // The offset stays within one tile however far it scrolls.
    img->SetTextureOffset({-1000.3f, 2.5f});
    // -1000.3 is 0.7 above -1001, the whole number below it.
    EXPECT_NEAR(img->textureOffset().x, 0.7f, 1e-2);
    EXPECT_NEAR(img->textureOffset().y, 0.5f, 1e-4);
}

}  // namespace
