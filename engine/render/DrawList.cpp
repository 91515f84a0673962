/*
 * Gathers a frame's vertices and triangles into shared arrays and lets triangles join the previous
 * command where they can, so that a backend gets fewer commands in the same drawing order.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

int DrawList::AddVertices(const DrawVertex* verts, int count) {
    int base = static_cast<int>(vertices.size());
    if (count > 0) vertices.insert(vertices.end(), verts, verts + count);
    return base;
}

void DrawList::AddTriangles(const TextureRef& texture, const ClipRect& clip, int base, const int* idx,
                            int count) {
    if (count <= 0) return;
    int maxIdx = 0;
    for (int i = 0; i < count; ++i) maxIdx = std::max(maxIdx, idx[i]);
    int first = static_cast<int>(indices.size());
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        if (last.texture == texture && last.clip == clip && last.firstIndex + last.indexCount == first &&
            base >= last.firstVertex) {
            // Indices arrive relative to `base` but are stored relative to the command's first
            // vertex: with firstVertex 10 and base 14, index 2 becomes 6 and vertexCount is at
            // least 7.
            int offset = base - last.firstVertex;
            for (int i = 0; i < count; ++i) indices.push_back(offset + idx[i]);
            last.indexCount += count;
            last.vertexCount = std::max(last.vertexCount, offset + maxIdx + 1);
            return;
        }
    }
    indices.insert(indices.end(), idx, idx + count);
    commands.push_back({texture, clip, base, maxIdx + 1, first, count});
}
