#pragma once
// A picture loaded from assets/sprites: decoded RGBA pixels and its nine-slice border.
// Sprites are loaded once per name and kept for the process, so a const Sprite* stays valid.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

struct SDL_Surface;

struct Sprite {
    std::string name;
    int width = 0, height = 0;  // pixels
    // Nine-slice border in pixels: left, bottom, right, top (x, y, z, w). Zero: not sliced.
    Vector4 border;
    // Canvas units per pixel are 1 / pixelsPerUnit; pictures are authored at canvas size.
    float pixelsPerUnit = 1;
    SDL_Surface* surface = nullptr;  // RGBA32, owned by the sprite cache
    // Unique per picture, so renderers can cache their textures by it.
    uint64_t textureId = 0;

    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    Vector2 nativeSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

namespace Sprites {

// The sprite of that name (cached), or null with an error line when it is missing or unreadable.
// A sidecar "<name>.meta" JSON file next to the PNG may give {"border": [l, b, r, t], "ppu": 1}.
const Sprite* Load(const std::string& name);
// The same without an error line (for optional pictures).
const Sprite* TryLoad(const std::string& name);
// A sprite made from pixels in memory (tools and tests); takes ownership of the surface.
const Sprite* Register(const std::string& name, SDL_Surface* rgbaSurface, Vector4 border = {});
// Frees every cached sprite (process exit, tests).
void ClearCache();
// Decodes again, in place, every cached sprite whose picture or slicing changed in the asset
// provider (Assets::RefreshChanged); the number changed.
int RefreshChanged();

}  // namespace Sprites

namespace Textures {

// The texture of a sprite; empty for null.
TextureRef Of(const Sprite* sprite);

}  // namespace Textures
