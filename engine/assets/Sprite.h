#pragma once
// A picture loaded from assets/sprites: its size and nine-slice border, known at load, and its
// ARGB8888 pixels, decoded only when something draws it (a run that draws nothing never decodes
// a picture) or ahead of time on worker threads (Sprites::DecodeAhead).
// Sprites are loaded once per name and kept for the process, so a const Sprite* stays valid.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

struct SDL_Surface;

struct Sprite {
    Sprite();
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    std::string name;
    int width = 0, height = 0;  // pixels
    // Nine-slice border in pixels: left, bottom, right, top (x, y, z, w). Zero: not sliced.
    Vector4 border;
    // Canvas units per pixel are 1 / pixelsPerUnit; pictures are authored at canvas size.
    float pixelsPerUnit = 1;
    // Unique per picture, so renderers can cache their textures by it.
    uint64_t textureId = 0;

    // The pixels (ARGB8888 when decoded from a file, any 32-bit format when registered), decoded
    // now unless a worker did it already; null when the file cannot be decoded (an error line
    // says so once). Owned by the sprite cache. Main thread.
    SDL_Surface* pixels() const;
    // Whether the pixels are there (or known to be undecodable) without asking for them.
    bool decoded() const;

    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    Vector2 nativeSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }

    struct Pixels;  // the decoding state, shared with the workers
    std::unique_ptr<Pixels> state;
};

namespace Sprites {

// The sprite of that name (cached), or null with an error line when it is missing or unreadable.
// A sidecar "<name>.meta" JSON file next to the PNG may give {"border": [l, b, r, t], "ppu": 1}.
const Sprite* Load(const std::string& name);
// The same without an error line (for optional pictures).
const Sprite* TryLoad(const std::string& name);
// A sprite made from pixels in memory (tools and tests); takes ownership of the surface.
const Sprite* Register(const std::string& name, SDL_Surface* rgbaSurface, Vector4 border = {});
// While on, every sprite loaded (and every one not decoded yet) is decoded on worker threads, so
// that its first drawing finds it ready. A display that draws turns it on. Without threads (a
// single-threaded web build) it changes nothing: each picture is decoded when first drawn.
void DecodeAhead(bool on);
// Frees every cached sprite (process exit, tests).
void ClearCache();
// Decodes again, in place, every cached sprite whose picture or slicing changed in the asset
// provider (Assets::RefreshChanged); the number changed.
int RefreshChanged();

}  // namespace Sprites

namespace Textures {

// The texture of a sprite (its pixels decoded if they were not); empty for null.
TextureRef Of(const Sprite* sprite);

}  // namespace Textures
