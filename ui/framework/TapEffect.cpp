/*
 * Scales the rectangle up on press and back on release. Both targets are computed from
 * _originalScale and not from the current scale, so quick repeated presses do not add up.
 */
#include "ui/framework/TapEffect.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"

void TapEffect::BindFields(FieldBinder& b) {
    b.Field("scaleMultiplier", scaleMultiplier);
    b.Field("scaleUpDuration", scaleUpDuration);
    b.Field("scaleBackDuration", scaleBackDuration);
    b.Field("_originalScale", _originalScale);
}

void TapEffect::OnCreate() {
    _rectTransform = &transform();
    _rectTransform->SetLocalScale(_originalScale);
}

void TapEffect::OnEnable() {
    // An object disabled in mid-press would otherwise come back enlarged.
    if (_rectTransform) _rectTransform->SetLocalScale(_originalScale);
}

void TapEffect::OnPointerDown(PointerEventData& e) {
    (void)e;
    if (!_rectTransform) return;
    // Ends the release tween of an earlier tap, which would otherwise compete with this one for
    // the scale.
    Tweens::Kill(gameObject());
    ::Scale(*_rectTransform, _originalScale * scaleMultiplier, scaleUpDuration).SetEase(Ease::OutQuad);
}

void TapEffect::OnPointerUp(PointerEventData& e) {
    (void)e;
    if (!_rectTransform) return;
    Tweens::Kill(gameObject());
    ::Scale(*_rectTransform, _originalScale, scaleBackDuration).SetEase(Ease::OutElastic);
}
