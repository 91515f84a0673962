#include "engine/render/DrawList.h"

int DrawList::AddVertices(const DrawVertex* verts, int count) {
    int base = static_cast<int>(vertices.size());
    if (count > 0) vertices.insert(vertices.end(), verts, verts + count);
    return base;
}

void DrawList::AddTriangles(const TextureRef& texture, const ClipRect& clip, int base, const int* idx, int count) {
    if (count <= 0) return;
    int first = static_cast<int>(indices.size());
    for (int i = 0; i < count; ++i) indices.push_back(base + idx[i]);
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        if (last.texture == texture && last.clip == clip && last.firstIndex + last.indexCount == first) {
            last.indexCount += count;
            return;
        }
    }
    commands.push_back({texture, clip, first, count});
}
