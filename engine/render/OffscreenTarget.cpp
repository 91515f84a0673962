/*
 * Ties a 32-bit surface to a software renderer, so what the renderer draws lands in the pixels
 * that PixelAt and SavePng read. If the surface cannot be made, sizes are 0, pixels transparent
 * and saving fails.
 */
#include "engine/render/OffscreenTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/core/Log.h"

OffscreenTarget::OffscreenTarget(int width, int height) {
    // Sizes of zero or less become 1, so there is a surface to draw on even for an empty target.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width > 0 ? width : 1, height > 0 ? height : 1, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        Log::Error("Offscreen picture cannot be created: {0}", SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) Log::Error("Software renderer cannot be created: {0}", SDL_GetError());
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer draws into the surface, so it goes first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

int OffscreenTarget::width() const {
    return surface_ ? surface_->w : 0;
}
int OffscreenTarget::height() const {
    return surface_ ? surface_->h : 0;
}

Color32 OffscreenTarget::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    // The pitch is the row length in bytes and may exceed width times 4, hence the byte
    // arithmetic.
    auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    Color32 c;
    SDL_GetRGBA(p, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

Color32 OffscreenTarget::PixelAtScreen(Vector2 screen) const {
    // Rounding down keeps -0.3 outside, at -1, where a plain cast would give 0. With height 100, y
    // 0.5 is row 99 and y 99.5 is row 0.
    return PixelAt(static_cast<int>(std::floor(screen.x)),
                   height() - 1 - static_cast<int>(std::floor(screen.y)));
}

bool OffscreenTarget::SavePng(const std::string& path) const {
    if (!surface_) return false;
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        Log::Error("Screenshot {0} cannot be written: {1}", path, IMG_GetError());
        return false;
    }
    return true;
}
