#pragma once
// The screen the UI is shown on: its size in pixels and its safe area. Screen coordinates are
// pixels with the origin at the bottom left and y up; the Display keeps the size in step with
// the window (or the offscreen picture), tests set it directly.
#include <optional>

#include "engine/core/Math.h"

namespace Screen {

int width();
int height();
Vector2 size();
void SetSize(int width, int height);

// The part of the screen not covered by notches and rounded corners (the whole screen on a
// desktop), in screen coordinates.
Rect safeArea();
// Simulates a device's safe area; nothing restores the whole screen.
void SetSafeArea(std::optional<Rect> area);

}  // namespace Screen
