/*
 * Turns a string into textured quads through the text cache, which supplies both layouts and
 * rasterised images. MakeStyle is the shared step: measuring uses a scale of 1 and so gives canvas
 * units, while OnBuildMesh uses the canvas's pixels per unit and divides the image's pixel sizes
 * by it again. Wrapping follows the rectangle's current width, so preferredHeight and lineCount
 * depend on that width being set first.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/TextCache.h"

namespace {

float AlignX(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
// Counts from the bottom, as local y points up: the first row gives 1, the middle one 0.5 and the
// last one 0.
float AlignY(TextAnchor a) {
    return 1 - static_cast<int>(a) / 3 * 0.5f;
}

}  // namespace

Text::Text() {
    color_ = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
}

TextStyle Text::MakeStyle(float ppu, float wrapWidthUnits) const {
    TextStyle st;
    // Rounded to whole pixels and never below 1: size 14 at 1.5 pixels per unit gives 21.
    st.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * ppu)));
    // Zero stands for no wrapping, so a positive width is kept at 1 pixel or more and cannot round
    // down to it.
    st.wrapWidth =
        wrapWidthUnits > 0 ? std::max(1, static_cast<int>(std::floor(wrapWidthUnits * ppu + 0.5f))) : 0;
    st.lineSpacing = lineSpacing_;
    st.richText = richText_;
    st.alignX = AlignX(alignment_);
    return st;
}

Vector2 Text::GetPreferredSize(float maxWidth) const {
    const TextLayout& l = TextCache::Layout(text_, MakeStyle(1, maxWidth));
    return {static_cast<float>(l.width), static_cast<float>(l.height)};
}

float Text::preferredWidth() const {
    return GetPreferredSize(0).x;
}

float Text::preferredHeight() const {
    float wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap ? transform().rect().width : 0;
    return GetPreferredSize(wrap).y;
}

int Text::lineCount() const {
    float wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap ? transform().rect().width : 0;
    return static_cast<int>(TextCache::Layout(text_, MakeStyle(1, wrap)).lines.size());
}

void Text::OnBuildMesh(MeshBuilder& vh) {
    if (text_.empty()) return;
    Rect rect = GetPixelAdjustedRect();
    float s = vh.pixelsPerUnit();
    bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
    // A rectangle of no width still passes one pixel here; zero would switch the wrapping off.
    TextStyle style = MakeStyle(s, wrap ? std::max(rect.width, 1.0f / s) : 0);
    if (effect_ == TextEffect::Outline)
        style.outline = std::max(1, static_cast<int>(std::lround(std::abs(effectDistance_.x) * s)));
    const TextImage& img = TextCache::Image(text_, style);
    if (img.width <= 0 || img.height <= 0) return;

    // The block in local units, placed by the alignment; glyph pixels map 1:1 to screen pixels.
    float w = img.width / s, h = img.height / s;
    float left = rect.x + (rect.width - w) * AlignX(alignment_);
    // The top edge of the block: with rect.y -20, height 40 and a block 10 high, top alignment
    // gives -20 + 10 + 30 = 20.
    float top = rect.y + h + (rect.height - h) * AlignY(alignment_);
    auto quad = [&](const TextLayer& layer, Vector2 shift, Color c) {
        vh.SetTexture(layer.texture);
        // Layer offsets are pixels counted down from the block's top, hence the subtraction for y.
        float x0 = left + layer.x / s + shift.x, y1 = top - layer.y / s + shift.y;
        vh.AddQuad({x0, y1 - layer.height / s}, {x0 + layer.width / s, y1}, ToColor32(c), {0, 0}, {1, 1});
    };
    auto layerColor = [&](const TextLayer& layer) {
        // Layers without a valid colour index take the text's own colour. The others keep theirs
        // but are multiplied by the text's alpha, so fading the text fades them too.
        if (layer.colorIndex < 0 || layer.colorIndex >= static_cast<int>(img.colors.size())) return color_;
        Color c = img.colors[layer.colorIndex];
        c.a *= color_.a;
        return c;
    };
    Color fx = effectColor_;
    fx.a *= color_.a;
    // The effect quads are added before the glyphs so that they come first in the mesh, beneath
    // the text.
    if (effect_ == TextEffect::Shadow)
        for (const TextLayer& l : img.layers) quad(l, effectDistance_, fx);
    if (effect_ == TextEffect::Outline && img.outline) quad(*img.outline, {0, 0}, fx);
    for (const TextLayer& l : img.layers) quad(l, {0, 0}, layerColor(l));
}

void Text::BindFields(FieldBinder& b) {
    Graphic::BindFields(b);
    b.Field("text", text_);
    b.Field("fontSize", fontSize_);
    b.Field("alignment", alignment_);
    b.Field("horizontalOverflow", horizontalOverflow_);
    b.Field("lineSpacing", lineSpacing_);
    b.Field("richText", richText_);
    b.Field("effect", effect_);
    b.Field("effectColor", effectColor_);
    b.Field("effectDistance", effectDistance_);
}
