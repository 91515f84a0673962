#pragma once
// The geometry a UI graphic describes: vertices in the graphic's local space (relative to its
// pivot, canvas units, y up) with 8-bit colours and texture coordinates (0..1, origin at the
// bottom left of the picture), triangles as index triples, and which texture each run of
// triangles samples. Graphics fill one in OnBuildMesh; only the renderer turns it into pixels.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

struct UIVertex {
    Vector2 position;
    Color32 color;
    Vector2 uv;
};

// Each channel clamped to 0..1, times 255, rounded to nearest with halves to even.
Color32 ToColor32(Color c);

class MeshBuilder {
public:
    struct Segment {
        TextureRef texture;
        int firstIndex = 0;
    };

    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(Vector2 position, Color32 color, Vector2 uv) { vertices_.push_back({position, color, uv}); }
    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c);
    // Vertices (min.x, min.y), (min.x, max.y), (max.x, max.y), (max.x, min.y) and the triangles
    // (s, s+1, s+2), (s+2, s+3, s), where s is the vertex count before the call.
    void AddQuad(Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax);

    // Triangles added from now on sample this texture. The renderer starts each graphic with the
    // graphic's own texture (Graphic::mainTexture).
    void SetTexture(TextureRef texture);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    std::vector<UIVertex>& vertices() { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<Segment>& segments() const { return segments_; }

    // Screen pixels per canvas unit of the canvas being drawn (texts rasterise at that size).
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    void SetPixelsPerUnit(float p) { pixelsPerUnit_ = p > 0 ? p : 1; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
    std::vector<Segment> segments_;
    float pixelsPerUnit_ = 1;
};
