/*
 * Converts points by finding the root canvas of a rectangle and letting that canvas map between
 * screen and world. The local conversion builds on the world one, and the hit test on the local
 * one, so a rectangle outside any canvas fails in all three.
 */
#include "engine/ui/RectConversions.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace RectConversions {

Canvas* CanvasOf(const RectTransform& rect) {
    Canvas* c = rect.gameObject()->GetComponentInParent<Canvas>();
    return c ? c->rootCanvas() : nullptr;
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector3& world) {
    world = {};
    Canvas* c = CanvasOf(rect);
    if (!c) return false;
    world = c->ScreenToWorld(screenPoint);
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& local) {
    local = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, world)) return false;
    Vector3 s = rect.lossyScale();
    // A scale of zero cannot be inverted, so this must be checked before InverseTransformPoint;
    // local stays (0, 0).
    if (s.x == 0 || s.y == 0) return false;
    local = rect.InverseTransformPoint(world).xy();
    return true;
}

Vector2 WorldToScreenPoint(const Canvas* canvas, Vector3 world) {
    if (!canvas) {
        auto roots = UISystem::Current().RootCanvasesInDrawOrder();
        // With no root canvas at all, the world x and y are returned unchanged.
        if (roots.empty()) return world.xy();
        canvas = roots.front();
    }
    return canvas->WorldToScreen(world);
}

Vector2 ScreenCenterOf(const RectTransform& rect) {
    Canvas* c = CanvasOf(rect);
    if (!c) return {};
    return c->WorldToScreen(rect.TransformPoint(Vector3(rect.rect().center())));
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.rect().Contains(local);
}

}  // namespace RectConversions
