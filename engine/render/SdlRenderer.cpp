#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <cstddef>

#include "engine/core/Log.h"

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex) &&
                  offsetof(DrawVertex, color) == offsetof(SDL_Vertex, color) &&
                  offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord),
              "DrawVertex must match SDL_Vertex");

namespace {
constexpr int64_t kKeepFrames = 300;
constexpr int64_t kSweepEvery = 60;
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer() {
    ClearTextures();
}

void SdlRenderer::ClearTextures() {
    for (auto& [id, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    textures_.clear();
}

namespace {

bool IsOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (f->Amask == 0) return f->BytesPerPixel != 1;  // palettes may carry a colour key
    if (f->BytesPerPixel != 4) return false;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) return false;
    }
    return true;
}

}  // namespace

SdlRenderer::Cached* SdlRenderer::TextureFor(const TextureRef& ref) {
    if (!ref) return nullptr;
    auto it = textures_.find(ref.id);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    Cached c;
    c.lastUsed = frame_;
    c.texture = SDL_CreateTextureFromSurface(renderer_, ref.pixels);
    if (!c.texture) {
        Log::Error("Texture cannot be created: {0}", SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
        c.opaque = IsOpaque(ref.pixels);
    }
    // A failed texture is remembered too, so that it is not retried every frame.
    return &(textures_[ref.id] = c);
}

void SdlRenderer::Draw(const DrawList& list) {
    ++frame_;
    drawCalls_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, list.clearColor.r, list.clearColor.g, list.clearColor.b,
                           list.clearColor.a);
    SDL_RenderClear(renderer_);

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
        Cached* cached = TextureFor(cmd.texture);
        SDL_Texture* tex = cached ? cached->texture : nullptr;
        if (cmd.texture && !tex) continue;
        // Opaque pixels at full alpha are copied, not blended: far cheaper in the software
        // renderer, and the same picture.
        bool opaque = !tex || cached->opaque;
        for (int i = 0; i < cmd.vertexCount && opaque; ++i)
            opaque = list.vertices[cmd.firstVertex + i].color.a == 255;
        if (!tex) {
            SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        } else if (cached->blending == opaque) {
            SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            cached->blending = !opaque;
        }
        // Only the command's own vertices: SDL walks every vertex it is given.
        const DrawVertex* v = list.vertices.data() + cmd.firstVertex;
        SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(DrawVertex),
                              reinterpret_cast<const SDL_Color*>(&v->color), sizeof(DrawVertex), &v->u,
                              sizeof(DrawVertex), cmd.vertexCount, list.indices.data() + cmd.firstIndex,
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
