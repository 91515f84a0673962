#include "ui/framework/UIFollow.h"

#include "engine/core/GameObject.h"

void UIFollow::BindFields(FieldBinder& b) {
    b.Field("target", target);
    b.Field("offset", offset);
    b.Field("smoothSpeed", smoothSpeed);
}

void UIFollow::OnCreate() {
    _rt = &transform();
}

void UIFollow::OnLateFrame() {
    // After routines and tweens have moved the target this frame (a glide, a merge), so the
    // follower is never a frame behind.
    if (!_rt) return;
    if (GameObject* t = target.get()) {
        Vector2 p = _rt->anchoredPosition();
        Vector2 goal = t->transform().anchoredPosition() + offset;
        _rt->SetAnchoredPosition(p + (goal - p) * Mathf::Clamp01(smoothSpeed));
    }
    Vector3 p = _rt->localPosition();
    if (p.z != 0) _rt->SetLocalPosition(Vector3{p.x, p.y, 0});
}
