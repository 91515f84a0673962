#pragma once
// The SDL2 backend: draws draw lists on any SDL_Renderer (a window's, or a software renderer on a
// surface). Textures are made once from their pixels, in the renderer's own pixel format, and
// freed when unused for a while. A GPU renderer draws each command with SDL_RenderGeometry and
// scales on the GPU. The software renderer would rescale every sprite on every frame, so there a
// textured rectangle drawn at another size than its source is scaled once into a picture of its
// on-screen size, kept per texture, source rectangle and size (up to a memory budget, dropped
// when the target's size changes), and copied pixel for pixel from then on. A rectangle whose size
// keeps changing (a scale animation) is scaled for each frame into a picture used once, as SDL
// would do itself; the full-size picture never becomes a texture.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

class SdlRenderer : public IRenderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);  // not owned
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to the list's clear colour and draws every command (does not present).
    void Draw(const DrawList& list) override;

    SDL_Renderer* sdl() const { return renderer_; }
    // Commands drawn in the last frame (rectangles copied one by one count once per command).
    int lastDrawCalls() const { return drawCalls_; }
    std::size_t textureCount() const { return textures_.size(); }
    void ClearTextures();

    // The bytes the scaled pictures may take (by default six targets' worth, at least 16 MiB);
    // 0 scales every rectangle as it is drawn.
    void SetScaledBudget(std::size_t bytes);
    std::size_t scaledCount() const { return scaled_.size(); }
    std::size_t scaledBytes() const { return scaledBytes_; }
    // Pictures scaled during the last frame (kept ones and ones used once).
    int lastScalings() const { return scalings_; }
    // The format textures are made in (the renderer's first format with alpha).
    uint32_t pixelFormat() const { return format_; }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int64_t lastUsed = 0;
        bool opaque = false;    // every pixel has full alpha
        bool blending = true;   // the blend mode set on the texture
        uint32_t mod = ~0u;     // the colour and alpha modulation set on it (RGBA bytes)
    };
    struct Part {  // a rectangle of a texture at an on-screen size
        uint64_t id;
        int sx, sy, sw, sh, dw, dh;
        bool operator==(const Part&) const = default;
    };
    struct PartHash {
        std::size_t operator()(const Part& p) const;
    };
    struct Scaled {
        Cached c;
        std::size_t bytes = 0;
    };
    struct Quad;

    Cached* TextureFor(const TextureRef& ref);
    SDL_Texture* MakeTexture(SDL_Surface* pixels, bool& opaque);
    // The picture of the rectangle at its on-screen size: kept, or made for this frame only.
    Cached* ScaledFor(const TextureRef& ref, const Part& part);
    SDL_Texture* Scale(const TextureRef& ref, const Part& part, bool& opaque);
    bool FindQuad(const DrawList& list, const DrawCommand& cmd, int k, Quad& q) const;
    void DrawQuad(const TextureRef& ref, const Quad& q);
    void DrawTriangles(const DrawList& list, const DrawCommand& cmd, Cached* cached, int first, int count);
    void Use(Cached& c, bool opaque, uint32_t mod);
    void DropScaled();
    void Sweep();

    SDL_Renderer* renderer_;
    uint32_t format_;
    bool software_ = false;
    bool budgetSet_ = false;
    std::unordered_map<uint64_t, Cached> textures_;
    std::unordered_map<Part, Scaled, PartHash> scaled_;
    // Sizes not kept yet, with the first and last frame of their current run of frames; and, per
    // rectangle of a texture (no size), the last frame a new size of it appeared. A size is kept
    // when its rectangle had no new size for a while, or once it has held for a while.
    struct Run {
        int64_t first = 0, last = 0;
    };
    std::unordered_map<Part, Run, PartHash> sighted_;
    std::unordered_map<Part, int64_t, PartHash> lastChange_;
    std::vector<Cached> transient_;  // this frame's pictures used once
    std::size_t scaledBytes_ = 0;
    std::size_t scaledBudget_ = 16u << 20;
    int targetW_ = -1, targetH_ = -1;
    int64_t resizedAt_ = -1000;  // frame of the last change of the target's size
    int64_t frame_ = 0;
    int drawCalls_ = 0;
    int scalings_ = 0;
};
