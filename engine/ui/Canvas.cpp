/*
 * Converts between screen pixels, canvas units and world space, and keeps a root canvas's
 * rectangle at its reference resolution. Measurements go through rootCanvas, so a nested canvas
 * uses the scale and bars of its topmost enabled ancestor.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/UISystem.h"

void Canvas::SetReferenceResolution(Vector2 r) {
    // scaleFactor divides by both sides, so a size that is not positive is ignored and the old one
    // stays.
    if (r.x <= 0 || r.y <= 0) return;
    referenceResolution_ = r;
    if (isRootCanvas()) DriveRect();
}

// Disabled canvases above do not count, so the answer can change as ancestors are enabled or
// disabled.
bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Does not stop at the first match: the last enabled canvas found on the way up is the root.
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

Canvas* Canvas::rootCanvas() {
    return const_cast<Canvas*>(static_cast<const Canvas*>(this)->rootCanvas());
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    Vector2 ref = root->referenceResolution_;
    // The smaller ratio fits both sides. For 1280 x 2276 on a 1080 x 2400 screen they are 0.84375
    // and about 1.054, so 0.84375 wins and the bars go above and below.
    return std::min(Screen::width() / ref.x, Screen::height() / ref.y);
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    float s = scaleFactor();
    Vector2 size = root->referenceResolution_ * s;
    // Splits the free space evenly: in that example the height is 1920.375, leaving a bar of
    // 239.8125 at each end.
    return {(Screen::width() - size.x) * 0.5f, (Screen::height() - size.y) * 0.5f, size.x, size.y};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    Rect px = pixelRect();
    float s = scaleFactor();
    return (screen - px.center()) / s;
}

Vector2 Canvas::CanvasToScreen(Vector2 canvasPoint) const {
    return pixelRect().center() + canvasPoint * scaleFactor();
}

Vector3 Canvas::ScreenToWorld(Vector2 screen) const {
    const Canvas* root = rootCanvas();
    return root->transform().TransformPoint(Vector3(ScreenToCanvas(screen)));
}

Vector2 Canvas::WorldToScreen(Vector3 world) const {
    const Canvas* root = rootCanvas();
    return CanvasToScreen(root->transform().InverseTransformPoint(world).xy());
}

Rect Canvas::SafeArea() const {
    Rect safe = Screen::safeArea();
    Vector2 a = ScreenToCanvas(safe.min()), b = ScreenToCanvas(safe.max());
    Vector2 half = rootCanvas()->referenceResolution_ * 0.5f;
    // Clamping each corner cuts off what lies in the bars. A safe area wholly inside a bar shrinks
    // to zero height or width, never a negative one.
    a = {std::clamp(a.x, -half.x, half.x), std::clamp(a.y, -half.y, half.y)};
    b = {std::clamp(b.x, -half.x, half.x), std::clamp(b.y, -half.y, half.y)};
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void Canvas::DriveRect() {
    RectTransform& rt = transform();
    // With both anchors on the same point the size delta is the full size, so the parent's size
    // has no effect.
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetAnchoredPosition({0, 0});
    rt.SetSizeDelta(referenceResolution_);
}

void Canvas::OnCreate() {
    if (isRootCanvas()) DriveRect();
}

void Canvas::OnEnable() {
    UISystem::Current().AddCanvas(this);
}

void Canvas::OnDisable() {
    UISystem::Current().RemoveCanvas(this);
}

void Canvas::BindFields(FieldBinder& b) {
    b.Field("referenceResolution", referenceResolution_);
    b.Field("sortingOrder", sortingOrder_);
}
