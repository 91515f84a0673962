/*
 * Turns anchors, pivot, offset and scale into local and canvas rectangles, and solves requested
 * sizes and positions back into those stored values. Nothing derived is cached: the parents are
 * walked on each call, so a change to a parent shows at once. SetSize and the position setters
 * solve against the parent as it is then, so set anchors and pivot first.
 */
#include "engine/core/RectTransform.h"

#include "engine/core/GameObject.h"

RectTransform* RectTransform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void RectTransform::StretchToParent(float left, float bottom, float right, float top) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
}

Rect RectTransform::rect() const {
    Vector2 parentSize{0, 0};
    if (RectTransform* p = parent()) parentSize = p->rect().size();
    // Anchors 0 to 1 in a 200 wide parent with sizeDelta -30 give 170; equal anchors cancel the
    // parent's size.
    Vector2 size = parentSize.Scale(anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::SetSize(Vector2 size) {
    Vector2 parentSize{0, 0};
    if (RectTransform* p = parent()) parentSize = p->rect().size();
    sizeDelta_ = size - parentSize.Scale(anchorMax_ - anchorMin_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    // Keeps offsetMax fixed: with pivot 0.5, size 100 and position 0, moving the minimum from -50
    // to -30 gives size 80, position 10, maximum still 50.
    anchoredPosition_ += offset.Scale(Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset.Scale(pivot_);
}

Vector2 RectTransform::anchorReference() const {
    RectTransform* p = parent();
    if (!p) return {0, 0};
    Rect pr = p->rect();
    // The pivot picks the point between the anchors: 0.25 to 0.75 with pivot 0 gives 0.25.
    Vector2 anchorAtPivot = anchorMin_ + (anchorMax_ - anchorMin_).Scale(pivot_);
    return pr.min() + pr.size().Scale(anchorAtPivot);
}

Vector3 RectTransform::localPosition() const { return Vector3(anchorReference() + anchoredPosition_, z_); }

void RectTransform::SetLocalPosition(Vector3 p) {
    anchoredPosition_ = p.xy() - anchorReference();
    z_ = p.z;
}

Vector3 RectTransform::lossyScale() const {
    RectTransform* p = parent();
    return p ? p->lossyScale().Scale(localScale_) : localScale_;
}

Vector3 RectTransform::position() const {
    RectTransform* p = parent();
    return p ? p->TransformPoint(localPosition()) : localPosition();
}

void RectTransform::SetPosition(Vector3 world) {
    RectTransform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Vector3 RectTransform::TransformPoint(Vector3 local) const { return position() + local.Scale(lossyScale()); }

Vector3 RectTransform::InverseTransformPoint(Vector3 world) const {
    Vector3 s = lossyScale();
    Vector3 d = world - position();
    // An axis scaled to 0 cannot be inverted; it yields 0 instead of dividing by zero.
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = TransformPoint({r.x, r.y, 0});
    out[1] = TransformPoint({r.x, r.y + r.height, 0});
    out[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = TransformPoint({r.x + r.width, r.y, 0});
}

Rect RectTransform::worldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // A negative scale swaps opposite corners, so sorting them keeps width and height from going
    // negative.
    float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    return {x0, y0, x1 - x0, y1 - y0};
}
