#pragma once
// One frame of UI drawing, described without any graphics API: triangles in screen pixels
// (origin top left, y down), each vertex with an 8-bit colour and texture coordinates (origin
// top left), grouped into commands that share a texture and a clip rectangle. Only a backend
// (SdlRenderer) turns it into pixels.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

// Laid out like SDL_Vertex, so a backend can hand the arrays over as they are.
struct DrawVertex {
    float x, y;
    Color32 color;
    float u, v;
};

struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;  // pixels, origin top left
    bool operator==(const ClipRect&) const = default;
};

// Indices are relative to firstVertex, so that a backend hands over only the vertices used.
struct DrawCommand {
    TextureRef texture;  // empty: vertex colours only
    ClipRect clip;
    int firstVertex = 0;
    int vertexCount = 0;
    int firstIndex = 0;
    int indexCount = 0;
};

struct DrawList {
    int width = 0, height = 0;            // the target, pixels
    Color32 clearColor{23, 23, 28, 255};  // what shows where nothing is drawn (the bars)
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<DrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Appends vertices; returns the index of the first one.
    int AddVertices(const DrawVertex* verts, int count);
    // Adds triangles over vertices from `base` on, joining the last command when texture and
    // clip match.
    void AddTriangles(const TextureRef& texture, const ClipRect& clip, int base, const int* idx, int count);
};

// Draws draw lists.
class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void Draw(const DrawList& list) = 0;
};
