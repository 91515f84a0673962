#include "ui/framework/ExtendImage.h"

void ExtendImage::BindFields(FieldBinder& b) {
    Image::BindFields(b);
    b.Field("m_SlicedClipMode", m_SlicedClipMode);
}

void ExtendImage::OnBuildMesh(MeshBuilder& vh) {
    // Image knows only horizontal and vertical fills, the two this cut supports.
    if (type() == Type::Filled && m_SlicedClipMode && hasBorder())
        GenerateSlicedSprite(vh);
    else
        Image::OnBuildMesh(vh);
}

void ExtendImage::GenerateSlicedSprite(MeshBuilder& mesh) {
    const Sprite* s = activeSprite();
    Vector4 outer = OuterUV(s), inner = InnerUV(s), padding = Padding(s), border = Border(s);
    Rect rect = GetPixelAdjustedRect();
    float ppu = pixelsPerUnit();
    Vector4 adjusted =
        GetAdjustedBorders({border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, rect);
    padding = {padding.x / ppu, padding.y / ppu, padding.z / ppu, padding.w / ppu};

    auto& v = s_VertScratch;
    auto& u = s_UVScratch;
    v[0] = {padding.x, padding.y};
    v[3] = {rect.width - padding.z, rect.height - padding.w};
    v[1] = {adjusted.x, adjusted.y};
    v[2] = {rect.width - adjusted.z, rect.height - adjusted.w};
    for (Vector2& p : v) p += rect.min();
    u[0] = {outer.x, outer.y};
    u[1] = {inner.x, inner.y};
    u[2] = {inner.z, inner.w};
    u[3] = {outer.z, outer.w};

    int columns = 3, rows = 3;
    const float f = fillAmount();
    const bool horizontal = fillMethod() == FillMethod::Horizontal;
    // The same cut on either axis: x and u for a horizontal fill, y and v for a vertical one.
    auto axis = [horizontal](Vector2& p) -> float& { return horizontal ? p.x : p.y; };
    float total = axis(v[3]) - axis(v[0]);
    if (total <= 0) return;  // nothing to fill along the axis
    float a = (axis(v[1]) - axis(v[0])) / total;
    float b = (axis(v[2]) - axis(v[1])) / total;
    int shown = 3;
    if (f >= a + b) {
        float c = axis(v[3]) - axis(v[2]);
        // Without a far border there is nothing to cut (and the share would divide by zero).
        float k = c > 0 ? 1 - (f - (a + b)) / (c / total) : 0;
        axis(v[3]) -= c * k;
        axis(u[3]) -= k * (axis(u[3]) - axis(u[2]));
    } else if (f >= a) {
        axis(v[2]) -= (axis(v[2]) - axis(v[1])) * (1 - (f - a) / b);
        shown = 2;
    } else {
        float k = 1 - f / a;
        axis(v[1]) -= (axis(v[1]) - axis(v[0])) * k;
        axis(u[1]) -= k * (axis(u[1]) - axis(u[0]));
        shown = 1;
    }
    (horizontal ? columns : rows) = shown;

    // The mesh comes empty (Graphic::BuildMesh), with the sprite's texture selected.
    Color32 colour = ToColor32(color());
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            if (!fillCenter() && i == 1 && j == 1) continue;
            AddQuad(mesh, {v[i].x, v[j].y}, {v[i + 1].x, v[j + 1].y}, colour, {u[i].x, u[j].y},
                    {u[i + 1].x, u[j + 1].y});
        }
}

void ExtendImage::AddQuad(MeshBuilder& mesh, Vector2 posMin, Vector2 posMax, Color32 colour, Vector2 uvMin,
                          Vector2 uvMax) {
    mesh.AddQuad(posMin, posMax, colour, uvMin, uvMax);
}
