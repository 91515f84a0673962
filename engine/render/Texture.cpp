#include "engine/render/Texture.h"

#include <atomic>

#include "engine/Sprite.h"

namespace Textures {

uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

TextureRef Of(const Sprite* sprite) {
    if (!sprite || !sprite->surface) return {};
    // Sprites made by hand carry no id; their address is unique while they live. The top bit
    // keeps such keys apart from counted ids.
    uint64_t id = sprite->textureId
                      ? sprite->textureId
                      : (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(sprite)) | (1ull << 63));
    return {id, sprite->surface};
}

}  // namespace Textures
