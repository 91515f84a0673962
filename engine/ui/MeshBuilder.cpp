/*
 * Collects a graphic's vertices, index triples and texture runs; a run starts at an index position
 * and lasts until the next one starts.
 */
#include "engine/ui/MeshBuilder.h"

#include <cmath>

Color32 ToColor32(Color c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::nearbyint(Mathf::Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

void MeshBuilder::Clear() {
    vertices_.clear();
    indices_.clear();
    segments_.clear();
}

void MeshBuilder::AddTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void MeshBuilder::AddQuad(Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax) {
    int s = currentVertCount();
    AddVert({posMin.x, posMin.y}, color, {uvMin.x, uvMin.y});
    AddVert({posMin.x, posMax.y}, color, {uvMin.x, uvMax.y});
    AddVert({posMax.x, posMax.y}, color, {uvMax.x, uvMax.y});
    AddVert({posMax.x, posMin.y}, color, {uvMax.x, uvMin.y});
    AddTriangle(s, s + 1, s + 2);
    AddTriangle(s + 2, s + 3, s);
}

void MeshBuilder::SetTexture(TextureRef texture) {
    // A run without triangles is retextured in place, so switching twice in a row leaves no empty
    // segment. Asking for the texture already in use adds nothing, which keeps neighbouring quads
    // in one run.
    int at = currentIndexCount();
    if (!segments_.empty() && segments_.back().firstIndex == at) {
        segments_.back().texture = texture;
        return;
    }
    if (!segments_.empty() && segments_.back().texture == texture) return;
    segments_.push_back({texture, at});
}
