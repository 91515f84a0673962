#pragma once
// What a piece of geometry samples: CPU pixels (a sprite's picture or a rasterised text) with an
// id that is unique for the process, so that a backend can create its texture once and reuse it.
#include <cstdint>

struct SDL_Surface;

struct TextureRef {
    uint64_t id = 0;                // 0: no texture, the geometry is drawn in its vertex colours
    SDL_Surface* pixels = nullptr;  // alive for as long as draw lists that use it are drawn

    explicit operator bool() const { return id != 0 && pixels != nullptr; }
    bool operator==(const TextureRef& o) const { return id == o.id; }
};

namespace Textures {

uint64_t NextId();

}  // namespace Textures
