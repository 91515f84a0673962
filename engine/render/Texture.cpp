/*
 * Hands out process-wide texture ids, starting at 1 because 0 means no texture.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace Textures {

uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace Textures
