/*
 * Draws a sprite, or a plain coloured rectangle without one, as a single quad, a nine-part frame
 * with fixed borders, or a partly filled bar. OnBuildMesh picks the generator from the image type;
 * each generator works out positions in local space and matching texture coordinates from 0 to 1.
 * Four-part vectors hold left, bottom, right and top in x, y, z and w, both for borders and for
 * rectangles.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"

// Falls back to 1 without a sprite or with a value that is not positive, so callers can divide by
// it.
float Image::pixelsPerUnit() const {
    const Sprite* s = activeSprite();
    return s && s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 1;
}

bool Image::hasBorder() const {
    const Sprite* s = activeSprite();
    return s && s->hasBorder();
}

// A sprite 128 pixels wide at 2 pixels per unit gives a width of 64. Without a sprite the size
// stays as it is.
void Image::SetNativeSize() {
    const Sprite* s = activeSprite();
    if (!s) return;
    transform().SetSize({s->width / pixelsPerUnit(), s->height / pixelsPerUnit()});
}

Vector4 Image::OuterUV(const Sprite* s) {
    return s ? Vector4{0, 0, 1, 1} : Vector4{};
}

// Texture coordinates of the inner edges of the border. A 100 by 50 sprite with border (10, 5, 20,
// 5) gives (0.1, 0.1, 0.8, 0.9).
Vector4 Image::InnerUV(const Sprite* s) {
    if (!s || s->width <= 0 || s->height <= 0) return {};
    float w = static_cast<float>(s->width), h = static_cast<float>(s->height);
    return {s->border.x / w, s->border.y / h, (w - s->border.z) / w, (h - s->border.w) / h};
}

Vector4 Image::Padding(const Sprite*) {
    return {};
}

Vector4 Image::Border(const Sprite* s) {
    return s ? s->border : Vector4{};
}

TextureRef Image::mainTexture() const {
    return Textures::Of(activeSprite());
}

Vector4 Image::GetAdjustedBorders(Vector4 border, Rect adjustedRect) const {
    Rect original = transform().rect();
    float b[4] = {border.x, border.y, border.z, border.w};
    for (int axis = 0; axis <= 1; ++axis) {
        float rectSize = axis == 0 ? adjustedRect.width : adjustedRect.height;
        float origSize = axis == 0 ? original.width : original.height;
        // The drawing rectangle can differ from the layout one (pixel snapping); keep the ratio.
        if (origSize != 0) {
            float k = rectSize / origSize;
            b[axis] *= k;
            b[axis + 2] *= k;
        }
        float sum = b[axis] + b[axis + 2];
        // Opposite borders that do not fit shrink by one factor, so they meet instead of
        // overlapping. Borders of 20 and 40 in a width of 30 become 10 and 20.
        if (sum != 0 && rectSize < sum) {
            float k = rectSize / sum;
            b[axis] *= k;
            b[axis + 2] *= k;
        }
    }
    return {b[0], b[1], b[2], b[3]};
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect) const {
    Rect r = GetPixelAdjustedRect();
    const Sprite* s = activeSprite();
    if (shouldPreserveAspect && s && s->width > 0 && s->height > 0 && r.width > 0 && r.height > 0) {
        float spriteRatio = static_cast<float>(s->width) / s->height;
        float rectRatio = r.width / r.height;
        Vector2 pivot = transform().pivot();
        // The longer side relative to the sprite is cut, and the pivot decides where the spare
        // room goes. A 200 by 100 sprite in a 100 by 100 rectangle gets height 50, and with
        // pivot.y at 0.5 it moves up by 25.
        if (spriteRatio > rectRatio) {
            float old = r.height;
            r.height = r.width / spriteRatio;
            r.y += (old - r.height) * pivot.y;
        } else {
            float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
    }
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void Image::OnBuildMesh(MeshBuilder& vh) {
    switch (type_) {
        case Type::Simple:
            GenerateSimpleSprite(vh);
            break;
        case Type::Sliced:
            if (hasBorder())
                GenerateSlicedSprite(vh);
            else
                GenerateSimpleSprite(vh);
            break;
        case Type::Filled:
            GenerateFilledSprite(vh);
            break;
    }
}

void Image::GenerateSimpleSprite(MeshBuilder& vh) const {
    Vector4 v = GetDrawingDimensions(preserveAspect_);
    Vector4 uv = activeSprite() ? OuterUV(activeSprite()) : Vector4{0, 0, 1, 1};
    vh.AddQuad({v.x, v.y}, {v.z, v.w}, ToColor32(color_), {uv.x, uv.y}, {uv.z, uv.w});
}

// OnBuildMesh comes here only when there is a border, and so a sprite. Borders are divided by the
// pixels per unit for positions, while the texture coordinates come from the sprite's pixels.
void Image::GenerateSlicedSprite(MeshBuilder& vh) const {
    const Sprite* s = activeSprite();
    Vector4 outer = OuterUV(s), inner = InnerUV(s), padding = Padding(s), border = Border(s);
    Rect rect = GetPixelAdjustedRect();
    float ppu = pixelsPerUnit();
    Vector4 adjusted =
        GetAdjustedBorders({border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, rect);
    padding = {padding.x / ppu, padding.y / ppu, padding.z / ppu, padding.w / ppu};

    // Four points on the diagonal hold all the grid lines: column x runs from vert[x].x to vert[x
    // + 1].x and row y from vert[y].y to vert[y + 1].y. They start relative to the rectangle's
    // corner, which is added afterwards.
    Vector2 vert[4] = {{padding.x, padding.y},
                       {adjusted.x, adjusted.y},
                       {rect.width - adjusted.z, rect.height - adjusted.w},
                       {rect.width - padding.z, rect.height - padding.w}};
    for (auto& p : vert) p += rect.min();
    Vector2 uv[4] = {{outer.x, outer.y}, {inner.x, inner.y}, {inner.z, inner.w}, {outer.z, outer.w}};

    Color32 c = ToColor32(color_);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter_ && x == 1 && y == 1) continue;
            vh.AddQuad({vert[x].x, vert[y].y}, {vert[x + 1].x, vert[y + 1].y}, c, {uv[x].x, uv[y].y},
                       {uv[x + 1].x, uv[y + 1].y});
        }
}

void Image::GenerateFilledSprite(MeshBuilder& vh) const {
    // A nearly empty bar adds no geometry; amounts of 1 or more skip the cropping and draw the
    // whole quad.
    if (fillAmount_ < 0.001f) return;
    Vector4 v = GetDrawingDimensions(preserveAspect_);
    Vector4 uv = activeSprite() ? OuterUV(activeSprite()) : Vector4{0, 0, 1, 1};
    float u0 = uv.x, v0 = uv.y, u1 = uv.z, v1 = uv.w;
    if (fillAmount_ < 1) {
        // Position and texture are cropped by the same share, so the picture is cut off, not
        // squeezed. For x from 0 to 200 at 0.25, origin 1 keeps 150 to 200 with u from 0.75 to 1;
        // other origins keep 0 to 50 with u from 0 to 0.25.
        if (fillMethod_ == FillMethod::Horizontal) {
            float fill = (u1 - u0) * fillAmount_;
            if (fillOrigin_ == 1) {
                v.x = v.z - (v.z - v.x) * fillAmount_;
                u0 = u1 - fill;
            } else {
                v.z = v.x + (v.z - v.x) * fillAmount_;
                u1 = u0 + fill;
            }
        } else {
            // The same along y: origin 1 keeps the top part, other values the bottom.
            float fill = (v1 - v0) * fillAmount_;
            if (fillOrigin_ == 1) {
                v.y = v.w - (v.w - v.y) * fillAmount_;
                v0 = v1 - fill;
            } else {
                v.w = v.y + (v.w - v.y) * fillAmount_;
                v1 = v0 + fill;
            }
        }
    }
    vh.AddQuad({v.x, v.y}, {v.z, v.w}, ToColor32(color_), {u0, v0}, {u1, v1});
}

void Image::BindFields(FieldBinder& b) {
    Graphic::BindFields(b);
    b.Field("sprite", sprite_);
    b.Field("imageType", type_);  // "type" names the component in templates
    b.Field("fillMethod", fillMethod_);
    b.Field("fillOrigin", fillOrigin_);
    b.Field("fillAmount", fillAmount_);
    b.Field("fillCenter", fillCenter_);
    b.Field("preserveAspect", preserveAspect_);
}
