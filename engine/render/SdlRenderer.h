#pragma once
// The SDL2 backend: draws draw lists on any SDL_Renderer (a window's, or a software renderer on a
// surface). Textures are made once from their pixels, in the renderer's own pixel format, and
// freed when unused for a while. A GPU renderer draws each command with SDL_RenderGeometry and
// scales on the GPU. The software renderer would rescale every sprite on every frame, so there a
// textured rectangle drawn at another size than its source is scaled once into a picture of its
// on-screen size, kept per texture, source rectangle and size (up to a memory budget, dropped
// when the target's size changes), and copied pixel for pixel from then on.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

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
    // The picture to copy for a rectangle that changes size; null to scale it as it is drawn.
    Cached* ScaledFor(const TextureRef& ref, const Part& part);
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
    // When a rectangle of a texture last met a size without a picture, and sizes seen then: a
    // rectangle whose size changes every frame (a scale animation) is scaled as it is drawn
    // until its size holds for two frames.
    std::unordered_map<Part, int64_t, PartHash> sighted_;
    std::unordered_map<Part, int64_t, PartHash> lastChange_;  // keyed with no size
    std::size_t scaledBytes_ = 0;
    std::size_t scaledBudget_ = 16u << 20;
    int targetW_ = -1, targetH_ = -1;
    int64_t frame_ = 0;
    int drawCalls_ = 0;
};
