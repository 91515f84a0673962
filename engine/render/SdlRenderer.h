#pragma once
// The SDL2 backend: draws draw lists with SDL_RenderGeometry on any SDL_Renderer (a window's,
// or a software renderer on a surface), creating each texture once from its pixels and freeing
// those unused for a while.
#include <cstdint>
#include <unordered_map>

#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

class SdlRenderer : public IRenderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);  // not owned
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to the list's clear colour and draws every command (does not present).
    void Draw(const DrawList& list) override;

    SDL_Renderer* sdl() const { return renderer_; }
    int lastDrawCalls() const { return drawCalls_; }
    std::size_t textureCount() const { return textures_.size(); }
    void ClearTextures();

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int64_t lastUsed = 0;
        bool opaque = false;   // every pixel has full alpha
        bool blending = true;  // the blend mode set on the texture
    };
    Cached* TextureFor(const TextureRef& ref);
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Cached> textures_;
    int64_t frame_ = 0;
    int drawCalls_ = 0;
};
