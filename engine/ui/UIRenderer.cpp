#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace {

// Texts rasterise at the element's on-screen size, in steps so that a scale animation does not
// rasterise anew every frame.
float QuantisedScale(float rel) {
    rel = std::abs(rel);
    if (rel > 0.9f && rel < 1.1f) return 1;
    return std::max(0.25f, std::round(rel * 4) / 4);
}

// Quads from MeshBuilder::AddQuad start at their bottom-left corner, which the y flip onto the
// screen turns into the top-left one's diagonal neighbour. SDL's software renderer copies a quad
// as a rectangle only when its first vertex is at the top left or bottom right, and rasterises
// it as two slow triangles otherwise; the same quad cut along its other diagonal is recognised.
void Retriangulate(const std::vector<int>& in, std::vector<int>& out) {
    out.assign(in.begin(), in.end());
    for (std::size_t k = 0; k + 5 < out.size(); k += 6) {
        int s = out[k];
        if (out[k + 1] == s + 1 && out[k + 2] == s + 2 && out[k + 3] == s + 2 && out[k + 4] == s + 3 &&
            out[k + 5] == s) {
            const int q[6] = {s + 1, s + 2, s + 3, s + 3, s, s + 1};
            std::copy(q, q + 6, out.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

uint8_t Mul(uint8_t a, float k) {
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(a / 255.0f * k) * 255.0f));
}

}  // namespace

void UIRenderer::Build(DrawList& out) {
    out.Clear();
    out.width = Screen::width();
    out.height = Screen::height();
    const float H = static_cast<float>(out.height);
    UISystem::Current().Walk([&](const DrawnGraphic& d) {
        if (d.alpha <= 0 || d.clip.width <= 0 || d.clip.height <= 0) return;
        Graphic* g = d.graphic;
        mesh_.SetPixelsPerUnit(d.pixelsPerUnit * QuantisedScale(d.scale.y / d.pixelsPerUnit));
        g->BuildMesh(mesh_);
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
            // Whole pixels: neighbouring quads (the slices of a nine-patch) then share their
            // edges exactly, and glyphs stay on the pixel grid.
            o.x = std::round(v.position.x * d.scale.x + d.offset.x);
            o.y = std::round(H - (v.position.y * d.scale.y + d.offset.y));
            o.color = plain ? v.color
                            : Color32{Mul(v.color.r, k.r), Mul(v.color.g, k.g), Mul(v.color.b, k.b),
                                      Mul(v.color.a, k.a)};
            o.u = v.uv.x;
            o.v = 1 - v.uv.y;
        }
        int x0 = static_cast<int>(std::floor(d.clip.x)),
            x1 = static_cast<int>(std::ceil(d.clip.x + d.clip.width));
        int y0 = static_cast<int>(std::floor(H - (d.clip.y + d.clip.height))),
            y1 = static_cast<int>(std::ceil(H - d.clip.y));
        ClipRect clip{x0, y0, x1 - x0, y1 - y0};

        int base = out.AddVertices(scratch_.data(), static_cast<int>(scratch_.size()));
        Retriangulate(idx, indexScratch_);
        const auto& segs = mesh_.segments();
        for (std::size_t s = 0; s < segs.size(); ++s) {
            int first = segs[s].firstIndex;
            int end = s + 1 < segs.size() ? segs[s + 1].firstIndex : static_cast<int>(idx.size());
            out.AddTriangles(segs[s].texture, clip, base, indexScratch_.data() + first, end - first);
        }
    });
}

void UIRenderer::Render(IRenderer& renderer) {
    Build(list_);
    renderer.Draw(list_);
}
