/*
 * Runs the hint as one endless routine: each pass of Loop puts the objects back with Reset,
 * shrinks the hand as a press, moves hand and carried object together, calls Land and holds the
 * result. Enabling resets the scene and starts the routine, and disabling kills the tweens. The
 * routine is paced by fixed waits, not by the tweens' ends, so waits and tween durations must be
 * changed together.
 */
#include "ui/framework/DragHintAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"

namespace {
constexpr float kPressScale = 0.85f;
constexpr float kPressTime = 0.15f;
constexpr float kPopTime = 0.35f;
}  // namespace

void DragHintAnimation::BindFields(FieldBinder& b) {
    b.Field("hand", hand);
    b.Field("carried", carried);
    b.Field("target", target);
    b.Field("result", result);
    b.Field("from", from);
    b.Field("to", to);
    b.Field("startDelay", startDelay);
    b.Field("moveDuration", moveDuration);
    b.Field("holdDuration", holdDuration);
}

void DragHintAnimation::OnCreate() {
    // Reset writes this position back, so it has to be read before a drag has moved the object.
    if (carried) carriedHome_ = carried->transform().anchoredPosition();
}

void DragHintAnimation::OnEnable() {
    Reset();
    if (hand) StartRoutine(Loop());
}

void DragHintAnimation::OnDisable() {
    KillTweens();
}

void DragHintAnimation::KillTweens() {
    for (GameObject* go : {hand.get(), carried.get(), result.get()})
        if (go) Tweens::Kill(go);
}

void DragHintAnimation::Reset() {
    // A move or scale still running would overwrite the values set below.
    KillTweens();
    if (GameObject* h = hand.get()) {
        h->transform().SetAnchoredPosition(from);
        h->transform().SetLocalScale(Vector3::one());
    }
    if (GameObject* c = carried.get()) {
        c->transform().SetAnchoredPosition(carriedHome_);
        c->SetActive(true);
    }
    if (GameObject* t = target.get()) t->SetActive(true);
    if (GameObject* r = result.get()) r->SetActive(false);
}

void DragHintAnimation::Land() {
    if (GameObject* h = hand.get()) ::Scale(h, 1.0f, kPressTime);
    if (GameObject* c = carried.get()) c->SetActive(false);
    if (GameObject* t = target.get()) t->SetActive(false);
    if (GameObject* r = result.get()) {
        r->SetActive(true);
        r->transform().SetLocalScale(Vector3::zero());
        ::Scale(r, 1.0f, kPopTime).SetEase(Ease::OutBack);
    }
}

Routine DragHintAnimation::Loop() {
    // Waited once per enabling; later passes go straight to Reset.
    co_await WaitSeconds{startDelay};
    while (true) {
        Reset();
        co_await WaitSeconds{0.3f};
        if (hand) ::Scale(hand.get(), kPressScale, kPressTime).SetEase(Ease::OutQuad);
        // Longer than kPressTime (0.15), so the press is finished before the hand moves.
        co_await WaitSeconds{0.25f};
        if (hand) AnchorPos(hand.get(), to, moveDuration).SetEase(Ease::InOutSine);
        // With from (0, 0), to (100, 50) and a home of (10, 0), the object ends at (110, 50).
        if (carried)
            AnchorPos(carried.get(), carriedHome_ + (to - from), moveDuration).SetEase(Ease::InOutSine);
        co_await WaitSeconds{moveDuration};
        Land();
        co_await WaitSeconds{holdDuration};
    }
}
