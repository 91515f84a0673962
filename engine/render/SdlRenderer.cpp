/*
 * Draws a DrawList through SDL and caches textures from frame to frame. Draw walks the commands in
 * order: untextured commands, and everything on a hardware renderer, go to SDL as geometry; on a
 * software renderer FindQuad picks out plain rectangles, which DrawQuad copies, with a prescaled
 * picture from ScaledFor when the sizes differ. The frame counter ties the caches together: it
 * marks the last use, and decides when a scaled picture is worth keeping and when Sweep frees it.
 * Pictures not worth keeping live in transient_ until the frame is flushed.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex) &&
                  offsetof(DrawVertex, color) == offsetof(SDL_Vertex, color) &&
                  offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord),
              "DrawVertex must match SDL_Vertex");

namespace {
// A texture last drawn in frame 100 is over the limit from frame 401 on and goes at the next
// sweep, frame 420.
constexpr int64_t kKeepFrames = 300;
constexpr int64_t kSweepEvery = 60;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// How many frames a size must hold before its scaled picture is cached.
constexpr int64_t kSettleFrames = 8;

// In doubt the answer is false: that costs a needless blend, while a wrong true would lose the
// transparency.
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

// Red in the top byte, alpha in the lowest, as Use takes them apart: (255, 128, 0, 255) gives
// 0xFF8000FF.
uint32_t Pack(Color32 c) {
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
}

// The bound keeps the later cast to int exact and turns infinity away; NaN fails the first test.
bool Whole(float v) {
    return v == std::floor(v) && std::abs(v) < 1e7f;
}

}  // namespace

// A textured rectangle: two triangles over four corners, one colour, texture coordinates that
// follow the axes.
struct SdlRenderer::Quad {
    SDL_Rect dst;
    SDL_Rect src;  // texels
    Color32 color;
};

std::size_t SdlRenderer::PartHash::operator()(const Part& p) const {
    std::size_t h = std::hash<uint64_t>()(p.id);
    for (int v : {p.sx, p.sy, p.sw, p.sh, p.dw, p.dh}) h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h;
}

// Takes the first 32-bit format with alpha that the renderer lists, so that SDL need not convert;
// ARGB8888 stays if there is none.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), format_(SDL_PIXELFORMAT_ARGB8888) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            Uint32 f = info.texture_formats[i];
            if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f) && SDL_BITSPERPIXEL(f) == 32) {
                format_ = f;
                break;
            }
        }
    }
}

// The SDL renderer is only borrowed and must still exist here, since the textures belong to it.
SdlRenderer::~SdlRenderer() {
    ClearTextures();
}

void SdlRenderer::ClearTextures() {
    for (auto& [id, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    textures_.clear();
    DropScaled();
}

// A budget set by hand stays: Draw no longer derives one from the target size. When the cache is
// over the new budget it is emptied, not trimmed.
void SdlRenderer::SetScaledBudget(std::size_t bytes) {
    scaledBudget_ = bytes;
    budgetSet_ = true;
    if (scaledBytes_ > scaledBudget_) DropScaled();
}

void SdlRenderer::DropScaled() {
    for (auto& [part, s] : scaled_)
        if (s.c.texture) SDL_DestroyTexture(s.c.texture);
    scaled_.clear();
    sighted_.clear();
    lastChange_.clear();
    scaledBytes_ = 0;
}

// The caller owns the texture and keeps `pixels`. `opaque` is written only on success.
SDL_Texture* SdlRenderer::MakeTexture(SDL_Surface* pixels, bool& opaque) {
    SDL_Surface* src = pixels;
    if (src->format->format != format_) {
        src = SDL_ConvertSurfaceFormat(pixels, format_, 0);
        if (!src) return nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, src->w, src->h);
    if (t && SDL_UpdateTexture(t, nullptr, src->pixels, src->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (t) opaque = IsOpaque(src);
    if (src != pixels) SDL_FreeSurface(src);
    return t;
}

// Null only for an empty reference; after a failure the entry exists with a null texture, so
// callers test both. The lookup goes by id alone, so pixels changed under the same id are not
// noticed.
SdlRenderer::Cached* SdlRenderer::TextureFor(const TextureRef& ref) {
    if (!ref) return nullptr;
    auto it = textures_.find(ref.id);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    Cached c;
    c.lastUsed = frame_;
    c.texture = MakeTexture(ref.pixels, c.opaque);
    if (!c.texture) {
        Log::Error("Texture cannot be created: {0}", SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
    }
    // A failed texture is remembered too, so that it is not retried every frame.
    return &(textures_[ref.id] = c);
}

SDL_Texture* SdlRenderer::Scale(const TextureRef& ref, const Part& part, bool& opaque) {
    SDL_Surface* src = ref.pixels;
    if (src->format->format != format_) {
        // The linear stretch works between surfaces of one 32-bit format, so the source is
        // converted first.
        src = SDL_ConvertSurfaceFormat(ref.pixels, format_, 0);
        if (!src) return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, part.dw, part.dh, 32, format_);
    SDL_Rect from{part.sx, part.sy, part.sw, part.sh};
    // The filter the software renderer scales with, so that the picture does not change.
    SDL_Texture* t = nullptr;
    if (out && SDL_SoftStretchLinear(src, &from, out, nullptr) == 0) t = MakeTexture(out, opaque);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // The picture already has its final size and is copied pixel for pixel, so no second
        // filter may touch it.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    }
    if (out) SDL_FreeSurface(out);
    if (src != ref.pixels) SDL_FreeSurface(src);
    return t;
}

// Returns a picture of the part at exactly the size drawn, from the cache or newly scaled. A new
// one is kept if its size seems settled and fits the budget; otherwise it lasts for this frame.
// The pointer is meant for immediate use.
SdlRenderer::Cached* SdlRenderer::ScaledFor(const TextureRef& ref, const Part& part) {
    if (auto it = scaled_.find(part); it != scaled_.end()) {
        it->second.c.lastUsed = frame_;
        return &it->second.c;
    }
    // With the target size zeroed, this key stands for the source part at any size, so lastChange_
    // tells when that part last appeared at a new size.
    Part whole = part;
    whole.dw = whole.dh = 0;
    Run& run = sighted_[part];
    // Drawn in the previous frame, or already in this one.
    const bool continuing = run.last != 0 && run.last >= frame_ - 1;
    if (!continuing) run.first = frame_;
    run.last = frame_;
    auto changed = lastChange_.find(whole);
    // True for a part not seen at a new size lately, in a target not resized lately; it is kept at
    // first sight. If its size changes from frame 100 to 101 and then holds, the picture is scaled
    // anew each frame until 109, when the run is 8 frames old.
    const bool quiet = (changed == lastChange_.end() || changed->second < frame_ - kSettleFrames) &&
                       frame_ - resizedAt_ >= kSettleFrames;
    // Only after `quiet` is worked out: noted earlier, this very sighting would count as a recent
    // change.
    if (!continuing) lastChange_[whole] = frame_;

    const std::size_t bytes = std::size_t(part.dw) * std::size_t(part.dh) * 4;
    // A picture over half the budget is never kept, as it would push out most of the others.
    bool keep = bytes <= scaledBudget_ / 2 && (quiet || frame_ - run.first >= kSettleFrames);
    if (keep && scaledBytes_ + bytes > scaledBudget_) {
        // Room from the pictures least recently drawn, never from this frame's.
        std::vector<std::pair<int64_t, Part>> old;
        for (auto& [p, s] : scaled_)
            if (s.c.lastUsed < frame_) old.emplace_back(s.c.lastUsed, p);
        std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [used, p] : old) {
            if (scaledBytes_ + bytes <= scaledBudget_) break;
            auto it = scaled_.find(p);
            scaledBytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.c.texture);
            scaled_.erase(it);
        }
        // If this frame's own pictures fill the budget, the new one stays transient.
        keep = scaledBytes_ + bytes <= scaledBudget_;
    }
    Cached c;
    c.lastUsed = frame_;
    c.texture = Scale(ref, part, c.opaque);
    ++scalings_;
    // DrawQuad then copies from the unscaled texture and lets SDL stretch it.
    if (!c.texture) return nullptr;
    if (!keep) {
        // Draw destroys these after the flush, when no queued copy needs them any more.
        transient_.push_back(c);
        return &transient_.back();
    }
    // From now on the cache answers before sightings are looked at. This also ends the life of
    // `run`.
    sighted_.erase(part);
    scaledBytes_ += bytes;
    Scaled& s = scaled_[part];
    s.c = c;
    s.bytes = bytes;
    return &s.c;
}

// Tells whether the six indices from k form a rectangle that a plain copy draws identically: on
// whole pixels, in one colour, with the texture upright. `q` is filled only on success; anything
// else is left to DrawTriangles.
bool SdlRenderer::FindQuad(const DrawList& list, const DrawCommand& cmd, int k, Quad& q) const {
    if (k + 6 > cmd.indexCount) return false;
    const int* idx = list.indices.data() + cmd.firstIndex + k;
    const DrawVertex* v = list.vertices.data() + cmd.firstVertex;
    int corners[4], n = 0;
    for (int i = 0; i < 6; ++i) {
        int x = idx[i];
        if (x < 0 || x >= cmd.vertexCount) return false;
        if (std::find(corners, corners + n, x) != corners + n) continue;
        if (n == 4) return false;
        corners[n++] = x;
    }
    if (n != 4) return false;
    // Four distinct corners in all do not rule out a triangle that uses one twice, which would
    // have no area.
    for (int t = 0; t < 6; t += 3)
        if (idx[t] == idx[t + 1] || idx[t + 1] == idx[t + 2] || idx[t] == idx[t + 2]) return false;
    float x0 = v[corners[0]].x, x1 = x0, y0 = v[corners[0]].y, y1 = y0;
    for (int c : corners) {
        x0 = std::min(x0, v[c].x), x1 = std::max(x1, v[c].x);
        y0 = std::min(y0, v[c].y), y1 = std::max(y1, v[c].y);
    }
    if (x0 == x1 || y0 == y1 || !Whole(x0) || !Whole(x1) || !Whole(y0) || !Whole(y1)) return false;
    // Each corner once, one colour, and u following x and v following y.
    float u[2] = {0, 0}, w[2] = {0, 0};
    int seen = 0;
    const Color32 colour = v[corners[0]].color;
    for (int c : corners) {
        const DrawVertex& p = v[c];
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
        if (std::memcmp(&p.color, &colour, sizeof colour) != 0) return false;
        int right = p.x == x1, bottom = p.y == y1;
        // One bit per corner: top left 1, top right 2, bottom left 4, bottom right 8. Four corners
        // without a repeat must be all four.
        int bit = 1 << (right + 2 * bottom);
        if (seen & bit) return false;
        seen |= bit;
        u[right] = p.u;
        w[bottom] = p.v;
    }
    // The loop above kept one u per side and one v per side; here each corner must agree with
    // them, which rules out rotated or skewed textures.
    for (int c : corners) {
        const DrawVertex& p = v[c];
        if (p.u != u[p.x == x1] || p.v != w[p.y == y1]) return false;
    }
    // The corners both triangles use must be opposite: the triangles then split the rectangle.
    int shared[2], m = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 3; b < 6; ++b)
            if (idx[a] == idx[b] && m < 2) shared[m++] = idx[a];
    if (m != 2 || v[shared[0]].x == v[shared[1]].x || v[shared[0]].y == v[shared[1]].y) return false;

    // Texels truncated as SDL truncates them when it turns such triangles into a copy itself, so
    // the picture is the one drawn before.
    const int tw = cmd.texture.pixels->w, th = cmd.texture.pixels->h;
    // For a texture 64 wide, u from 0.25 to 0.75 gives texels 16 to 48, a source width of 32.
    int sx0 = static_cast<int>(u[0] * tw), sx1 = static_cast<int>(u[1] * tw);
    int sy0 = static_cast<int>(w[0] * th), sy1 = static_cast<int>(w[1] * th);
    // Mirrored pictures and coordinates outside the picture are left to the geometry path.
    if (sx0 < 0 || sy0 < 0 || sx1 > tw || sy1 > th || sx1 <= sx0 || sy1 <= sy0) return false;
    q.dst = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    q.src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    q.color = colour;
    return true;
}

// Remembers what was last set on the texture and calls SDL only for a change. Other code that sets
// blending or modulation on a cached texture must update these fields too.
void SdlRenderer::Use(Cached& c, bool opaque, uint32_t mod) {
    bool blend = !opaque;
    if (c.blending != blend) {
        SDL_SetTextureBlendMode(c.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        c.blending = blend;
    }
    if (c.mod != mod) {
        SDL_SetTextureColorMod(c.texture, Uint8(mod >> 24), Uint8(mod >> 16), Uint8(mod >> 8));
        SDL_SetTextureAlphaMod(c.texture, Uint8(mod));
        c.mod = mod;
    }
}

void SdlRenderer::DrawQuad(const TextureRef& ref, const Quad& q) {
    const bool fullAlpha = q.color.a == 255;
    const uint32_t mod = Pack(q.color);
    // At equal sizes nothing needs scaling, and the source texture is copied directly.
    if (q.src.w != q.dst.w || q.src.h != q.dst.h) {
        Part part{ref.id, q.src.x, q.src.y, q.src.w, q.src.h, q.dst.w, q.dst.h};
        if (Cached* s = ScaledFor(ref, part)) {
            Use(*s, s->opaque && fullAlpha, mod);
            SDL_RenderCopy(renderer_, s->texture, nullptr, &q.dst);
            return;
        }
    }
    Cached* c = TextureFor(ref);
    if (!c || !c->texture) return;
    Use(*c, c->opaque && fullAlpha, mod);
    SDL_RenderCopy(renderer_, c->texture, &q.src, &q.dst);
}

// `first` counts from the command's own first index, so Draw can send just the stretch between two
// rectangles.
void SdlRenderer::DrawTriangles(const DrawList& list, const DrawCommand& cmd, Cached* cached, int first,
                                int count) {
    SDL_Texture* tex = cached ? cached->texture : nullptr;
    // A texture that could not be made draws nothing, rather than a patch in the bare vertex
    // colours.
    if (cmd.texture && !tex) return;
    // Opaque pixels at full alpha are copied, not blended: far cheaper in the software
    // renderer, and the same picture.
    bool opaque = !tex || cached->opaque;
    for (int i = 0; i < cmd.vertexCount && opaque; ++i)
        opaque = list.vertices[cmd.firstVertex + i].color.a == 255;
    if (!tex)
        SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    else
        Use(*cached, opaque, kWhite);  // the vertex colours modulate
    // Only the command's own vertices: SDL walks every vertex it is given.
    const DrawVertex* v = list.vertices.data() + cmd.firstVertex;
    SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(DrawVertex), reinterpret_cast<const SDL_Color*>(&v->color),
                          sizeof(DrawVertex), &v->u, sizeof(DrawVertex), cmd.vertexCount,
                          list.indices.data() + cmd.firstIndex + first, count, sizeof(int));
}

void SdlRenderer::Draw(const DrawList& list) {
    ++frame_;
    drawCalls_ = 0;
    scalings_ = 0;
    if (list.width != targetW_ || list.height != targetH_) {
        // While the window is being resized every size is new on every frame: pictures are kept
        // again once the size has held for a while.
        if (targetW_ >= 0) resizedAt_ = frame_;
        DropScaled();
        targetW_ = list.width;
        targetH_ = list.height;
        // Room for six full targets at 4 bytes a pixel, but at least 16 MiB: 1920 x 1080 gives
        // 49,766,400 bytes.
        if (!budgetSet_)
            scaledBudget_ = std::max<std::size_t>(16u << 20, std::size_t(6) * std::max(0, targetW_) *
                                                                 std::max(0, targetH_) * 4);
    }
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
        ++drawCalls_;
        // Geometry takes the whole command in one call; an empty texture reference gives a null
        // entry, which means vertex colours only.
        if (!software_ || !cmd.texture) {
            DrawTriangles(list, cmd, TextureFor(cmd.texture), 0, cmd.indexCount);
            continue;
        }
        // Rectangles are copied one by one (in order, between runs of other triangles); the
        // source texture is made only if something draws from it directly.
        int pending = 0, k = 0;
        Quad q;
        while (k < cmd.indexCount) {
            if (FindQuad(list, cmd, k, q)) {
                // Triangles passed over so far are drawn before the rectangle, or it would end up
                // beneath them. If indices 0 to 2 are a lone triangle and 3 to 8 a rectangle,
                // `pending` is 0 and k is 3 here.
                if (k > pending) DrawTriangles(list, cmd, TextureFor(cmd.texture), pending, k - pending);
                DrawQuad(cmd.texture, q);
                k += 6;
                pending = k;
            } else {
                // One triangle on, not two, as a rectangle may begin at the next one.
                k += 3;
            }
        }
        // Steps of three run past the end when the count is not a multiple of three.
        k = std::min(k, cmd.indexCount);
        if (k > pending) DrawTriangles(list, cmd, TextureFor(cmd.texture), pending, k - pending);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // SDL queues its drawing; after the flush the pixels are in the target and the transient
    // textures can go.
    SDL_RenderFlush(renderer_);
    for (Cached& c : transient_) SDL_DestroyTexture(c.texture);
    transient_.clear();
    if (frame_ % kSweepEvery == 0) Sweep();
}

// Frees textures left unused for too long. Remembered failures expire in the same way, so such a
// picture gets another try later.
void SdlRenderer::Sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.lastUsed + kKeepFrames < frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.c.lastUsed + kKeepFrames < frame_) {
            scaledBytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.c.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    // Entries this old have no effect any more: a broken run starts afresh and a change long past
    // counts as quiet, just as if neither were listed.
    std::erase_if(sighted_, [this](auto& e) { return e.second.last < frame_ - 1; });
    std::erase_if(lastChange_, [this](auto& e) { return e.second < frame_ - kSettleFrames; });
}
