#pragma once
// Conversions between screen coordinates (pixels, origin bottom left, y up) and the UI's
// rectangles, through the canvas a rectangle is drawn in (scaled and letterboxed to the screen).
#include "engine/core/Math.h"

class Canvas;
class RectTransform;

namespace RectConversions {

// The root canvas the rectangle is drawn in, or null.
Canvas* CanvasOf(const RectTransform& rect);
// The screen point in the rectangle's local space (relative to its pivot). False when the
// rectangle is in no canvas or is scaled to nothing; local is then (0, 0).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& local);
// The screen point in world space, on the rectangle's canvas.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector3& world);
// A world point on the screen, through the given canvas (null: the first root canvas).
Vector2 WorldToScreenPoint(const Canvas* canvas, Vector3 world);
// The centre of the rectangle on the screen ((0, 0) when it is in no canvas); handy for bots.
Vector2 ScreenCenterOf(const RectTransform& rect);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);

}  // namespace RectConversions
