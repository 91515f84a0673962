#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <cstddef>

#include "engine/Log.h"

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex) && offsetof(DrawVertex, color) == offsetof(SDL_Vertex, color) &&
                  offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord),
              "DrawVertex must match SDL_Vertex");

namespace {
constexpr int64_t kKeepFrames = 300;
constexpr int64_t kSweepEvery = 60;
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer() { ClearTextures(); }

void SdlRenderer::ClearTextures() {
    for (auto& [id, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    textures_.clear();
}

SDL_Texture* SdlRenderer::TextureFor(const TextureRef& ref) {
    if (!ref) return nullptr;
    auto it = textures_.find(ref.id);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, ref.pixels);
    if (!t) {
        Log::Error("Texture cannot be created: {0}", SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    // A failed texture is remembered too, so that it is not retried every frame.
    textures_[ref.id] = {t, frame_};
    return t;
}

void SdlRenderer::Draw(const DrawList& list) {
    ++frame_;
    drawCalls_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    const DrawVertex* v = list.vertices.data();
    const int nv = static_cast<int>(list.vertices.size());
    bool haveClip = false;
    ClipRect current;
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.indexCount <= 0) continue;
        if (!haveClip || !(cmd.clip == current)) {
            SDL_Rect r{cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
            SDL_RenderSetClipRect(renderer_, &r);
            current = cmd.clip;
            haveClip = true;
        }
        SDL_Texture* tex = TextureFor(cmd.texture);
        if (cmd.texture && !tex) continue;
        SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(DrawVertex), reinterpret_cast<const SDL_Color*>(&v->color),
                              sizeof(DrawVertex), &v->u, sizeof(DrawVertex), nv, list.indices.data() + cmd.firstIndex,
                              cmd.indexCount, sizeof(int));
        ++drawCalls_;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderFlush(renderer_);

    if (frame_ % kSweepEvery == 0) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.lastUsed + kKeepFrames < frame_) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
}
