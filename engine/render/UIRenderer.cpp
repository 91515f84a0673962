/*
 * Turns the graphics that UISystem walks into one draw list in screen pixels, then passes it to a
 * renderer. Each visible graphic fills the shared mesh, whose vertices are scaled, tinted and
 * flipped from y-up to y-down before being appended. The mesh and the scratch buffer are reused
 * from graphic to graphic, so their contents hold only within one step of the walk.
 */
#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Graphic.h"
#include "engine/Screen.h"
#include "engine/UISystem.h"
#include "engine/render/TextCache.h"

namespace {

// Texts rasterise at the element's on-screen size, in steps so that a scale animation does not
// rasterise anew every frame.
float QuantisedScale(float rel) {
    rel = std::abs(rel);
    if (rel > 0.9f && rel < 1.1f) return 1;
    // Steps of a quarter: 1.3 gives 1.25. The floor of 0.25 keeps the result above zero even for
    // an element scaled to nothing.
    return std::max(0.25f, std::round(rel * 4) / 4);
}

// The product is clamped before conversion, so a tint above 1 saturates at 255 instead of wrapping
// round; 200 at 0.5 gives 100.
uint8_t Mul(uint8_t a, float k) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(a / 255.0f * k) * 255.0f)); }

}  // namespace

void UIRenderer::Build(DrawList& out) {
    out.Clear();
    out.width = Screen::width();
    out.height = Screen::height();
    const float H = static_cast<float>(out.height);
    UISystem::Current().Walk([&](const DrawnGraphic& d) {
        if (d.alpha <= 0 || d.clip.width <= 0 || d.clip.height <= 0) return;
        Graphic* g = d.graphic;
        // Dividing by pixelsPerUnit leaves the element's own scale to be quantised. With 2 pixels
        // per unit and a scale.y of 2.6, that is 1.3, and the mesh is built for 2.5.
        mesh_.SetPixelsPerUnit(d.pixelsPerUnit * QuantisedScale(d.scale.y / d.pixelsPerUnit));
        g->PopulateMesh(mesh_);
        const auto& verts = mesh_.vertices();
        const auto& idx = mesh_.indices();
        if (verts.empty() || idx.empty()) return;

        Color k = g->tint();
        k.a *= d.alpha;
        bool plain = k == Color::white();
        scratch_.resize(verts.size());
        for (std::size_t i = 0; i < verts.size(); ++i) {
            const UIVertex& v = verts[i];
            DrawVertex& o = scratch_[i];
            o.x = v.position.x * d.scale.x + d.offset.x;
            o.y = H - (v.position.y * d.scale.y + d.offset.y);
            o.color = plain ? v.color : Color32{Mul(v.color.r, k.r), Mul(v.color.g, k.g), Mul(v.color.b, k.b), Mul(v.color.a, k.a)};
            o.u = v.uv.x;
            o.v = 1 - v.uv.y;
        }
        // The clip is rounded outwards so partly covered edge pixels stay: x 10.4 with width 20.2
        // becomes 10 to 31. In y the flip makes the rectangle's upper edge the smaller value.
        int x0 = static_cast<int>(std::floor(d.clip.x)), x1 = static_cast<int>(std::ceil(d.clip.x + d.clip.width));
        int y0 = static_cast<int>(std::floor(H - (d.clip.y + d.clip.height))), y1 = static_cast<int>(std::ceil(H - d.clip.y));
        ClipRect clip{x0, y0, x1 - x0, y1 - y0};

        int base = out.AddVertices(scratch_.data(), static_cast<int>(scratch_.size()));
        const auto& segs = mesh_.segments();
        for (std::size_t s = 0; s < segs.size(); ++s) {
            int first = segs[s].firstIndex;
            // A segment stores just its start; it ends where the next one begins, or at the end of
            // the indices.
            int end = s + 1 < segs.size() ? segs[s + 1].firstIndex : static_cast<int>(idx.size());
            out.AddTriangles(segs[s].texture, clip, base, idx.data() + first, end - first);
        }
    });
    // Runs once the walk is over, and a text used in this walk is too recent to be swept, so its
    // surfaces are still there when the list is drawn.
    TextCache::EndFrame();
}

void UIRenderer::Render(IRenderer& renderer) {
    Build(list_);
    renderer.Draw(list_);
}
