#pragma once
// A picture in memory drawn by SDL's software renderer: no window and no video subsystem. Used
// by headless runs, screenshots and the tests, which read its pixels.
#include <string>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Surface;

class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    int width() const;
    int height() const;
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }

    // The pixel at (x, y) counted from the top left; transparent black outside.
    Color32 PixelAt(int x, int y) const;
    // The pixel under a screen point (screen coordinates have y up).
    Color32 PixelAtScreen(Vector2 screen) const;
    // Writes the picture as a PNG; false (and an error line) when it cannot.
    bool SavePng(const std::string& path) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};
