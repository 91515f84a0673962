/*
 * Builds the mesh of a repeating picture by cutting each axis into tile pieces and then emitting
 * one quad for each pair of an x piece and a y piece. The pieces come from the whole rectangle,
 * and a fill only trims them afterwards. Offset and tile size are read again at each mesh build,
 * and a tile size that is not positive falls back to the sprite's own.
 */
#include "engine/ui/TiledImage.h"

#include <cmath>
#include <vector>

#include "engine/assets/Sprite.h"

namespace {

float Wrap01(float v) {
    // A tiny negative v, such as -1e-9, rounds to exactly 1 after the subtraction, so 1 is folded
    // back to 0 to keep the result below 1.
    float w = v - std::floor(v);
    return w >= 1 ? 0 : w;
}

// The cuts of [lo, hi] at the tile edges, with the texture coordinate at each end of each piece.
struct Piece {
    float from, to, uvFrom, uvTo;
};

// With lo 0, hi 250, tile 100 and offset 0.25, start is 25 and steps back to -75. The pieces are
// 0..25 (uv 0.75..1), 25..125 and 125..225 (uv 0..1), and 225..250 (uv 0..0.25).
void CutAxis(float lo, float hi, float tile, float offset, std::vector<Piece>& out) {
    out.clear();
    if (hi <= lo || tile <= 0) return;
    // Tiles start at lo + (k + offset) * tile; the picture coordinate at p is (p - lo) / tile - offset.
    float start = lo + Wrap01(offset) * tile;
    if (start > lo) start -= tile;
    for (float a = start; a < hi; a += tile) {
        float from = std::max(a, lo), to = std::min(a + tile, hi);
        // Drops slivers left by rounding at the edges, which also keeps the piece lengths that
        // OnBuildMesh divides by above zero.
        if (to - from <= 1e-4f) continue;
        out.push_back({from, to, (from - a) / tile, (to - a) / tile});
    }
}

}  // namespace

void TiledImage::SetTextureOffset(Vector2 offset) {
    // CutAxis wraps the offset again, so a value that reaches the field through BindFields instead
    // of this setter is handled too.
    textureOffset_ = {Wrap01(offset.x), Wrap01(offset.y)};
}

Vector2 TiledImage::EffectiveTileSize() const {
    Vector2 t = tileSize_;
    const Sprite* s = activeSprite();
    // Each axis falls back separately: a tile size of (50, 0) keeps 50 across and takes only the
    // height from the sprite. With no active sprite the size stays as set.
    if ((t.x <= 0 || t.y <= 0) && s) {
        Vector2 native = s->nativeSize();
        if (t.x <= 0) t.x = native.x;
        if (t.y <= 0) t.y = native.y;
    }
    return t;
}

void TiledImage::OnBuildMesh(MeshBuilder& vh) {
    Rect r = GetPixelAdjustedRect();
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (type_ == Type::Filled) {
        // Below a thousandth nothing is drawn at all. Otherwise only the visible range x0..x1 or
        // y0..y1 shrinks, and origin 1 keeps the end with the larger coordinate.
        if (fillAmount_ < 0.001f) return;
        if (fillMethod_ == FillMethod::Horizontal) {
            if (fillOrigin_ == 1)
                x0 = x1 - (x1 - x0) * fillAmount_;
            else
                x1 = x0 + (x1 - x0) * fillAmount_;
        } else {
            if (fillOrigin_ == 1)
                y0 = y1 - (y1 - y0) * fillAmount_;
            else
                y1 = y0 + (y1 - y0) * fillAmount_;
        }
    }
    Vector2 tile = EffectiveTileSize();
    Color32 c = ToColor32(color_);
    // Without a usable tile size on both axes, one quad shows the whole picture over the visible
    // range.
    if (tile.x <= 0 || tile.y <= 0) {
        vh.AddQuad({x0, y0}, {x1, y1}, c, {0, 0}, {1, 1});
        return;
    }
    // Tiles are laid from the rectangle's own corner so that a fill cut does not move them.
    std::vector<Piece> xs, ys;
    CutAxis(r.x, r.x + r.width, tile.x, textureOffset_.x, xs);
    CutAxis(r.y, r.y + r.height, tile.y, textureOffset_.y, ys);
    for (const Piece& py : ys) {
        float fy0 = std::max(py.from, y0), fy1 = std::min(py.to, y1);
        if (fy1 - fy0 <= 1e-4f) continue;
        float span = py.to - py.from;
        // The texture coordinates are trimmed in proportion to the cut. If a piece 25..125 with uv
        // 0..1 is cut at 75, it ends at 0.5.
        float v0 = py.uvFrom + (py.uvTo - py.uvFrom) * (fy0 - py.from) / span;
        float v1 = py.uvFrom + (py.uvTo - py.uvFrom) * (fy1 - py.from) / span;
        for (const Piece& px : xs) {
            float fx0 = std::max(px.from, x0), fx1 = std::min(px.to, x1);
            if (fx1 - fx0 <= 1e-4f) continue;
            float spanX = px.to - px.from;
            float u0 = px.uvFrom + (px.uvTo - px.uvFrom) * (fx0 - px.from) / spanX;
            float u1 = px.uvFrom + (px.uvTo - px.uvFrom) * (fx1 - px.from) / spanX;
            vh.AddQuad({fx0, fy0}, {fx1, fy1}, c, {u0, v0}, {u1, v1});
        }
    }
}

void TiledImage::BindFields(FieldBinder& b) {
    Image::BindFields(b);
    b.Field("textureOffset", textureOffset_);
    b.Field("tileSize", tileSize_);
}
