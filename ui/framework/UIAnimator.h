#pragma once
// Plays a panel's enter animation when it opens and its exit animation when it closes: a fade, a
// scale, a slide from one of four sides, a scale with fade, a bounce or a pop-up, each with its
// duration, delay and curve, and the panel sounds. One animation runs at a time: starting one stops
// the running one without its completion action. A disabled panel (parked in the pool) is put back
// home, at full size and fully opaque.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameArchitecture.h"

class PlayerModel;

enum class UIAnimationType : int32_t {
    None = 0,
    Fade = 1,
    Scale = 2,
    SlideFromLeft = 3,
    SlideFromRight = 4,
    SlideFromTop = 5,
    SlideFromBottom = 6,
    ScaleAndFade = 7,
    Bounce = 8,
    Popup = 9,
};
FOODSTALL_ENUM_NAMES(UIAnimationType, "None", "Fade", "Scale", "SlideFromLeft", "SlideFromRight",
                     "SlideFromTop", "SlideFromBottom", "ScaleAndFade", "Bounce", "Popup");

enum class UIEaseType : int32_t {
    Linear = 0,
    InOutSine = 1,
    OutBack = 2,
    OutElastic = 3,
    OutBounce = 4,
    InOutQuad = 5,
    OutQuart = 6,
};
FOODSTALL_ENUM_NAMES(UIEaseType, "Linear", "InOutSine", "OutBack", "OutElastic", "OutBounce", "InOutQuad",
                     "OutQuart");

class UIAnimator : public Component, public GameController {
  public:
    UIAnimationType enterType = UIAnimationType::Scale;
    float enterDuration = 0.3f;
    float enterDelay = 0;
    UIEaseType enterEase = UIEaseType::OutBack;
    bool playOnEnable = true;

    UIAnimationType exitType = UIAnimationType::Fade;
    float exitDuration = 0.2f;
    float exitDelay = 0;
    UIEaseType exitEase = UIEaseType::InOutQuad;

    float slideOffset = 500;  // canvas units
    float scaleFrom = 0;      // start of the scale-type enters, end of their exits
    float scaleTo = 1;
    float bounceScale = 1.1f;  // peak of Popup
    bool playEnterSound = true;
    bool playExitSound = true;

    // onComplete (may be empty) runs when the animation ends, after any delay.
    void PlayEnter(std::function<void()> onComplete = nullptr);
    // Starts from wherever the panel is; the panel stays in the exit's end state until reset.
    void PlayExit(std::function<void()> onComplete = nullptr);
    // Stops any animation and puts the panel home at full opacity.
    void ResetToOriginal();
    // A group opacity component is added only at creation, so switching to a fading type later
    // needs a panel that already carries one.
    void SetEnterType(UIAnimationType type) { enterType = type; }
    void SetExitType(UIAnimationType type) { exitType = type; }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void DoEnterAnimation(std::function<void()> onComplete);
    void DoExitAnimation(std::function<void()> onComplete);
    void ResetToEnterState();
    void ResetToOriginalImmediate();
    void KillCurrentAnimation();
    bool NeedCanvasGroup() const;
    static Ease GetEase(UIEaseType easeType);
    Vector2 SlideDirection(UIAnimationType type) const;
    void SetScale(float s);
    void SetAlpha(float a);

    Ref<CanvasGroup> canvasGroup;
    Vector2 originalPosition;
    Vector3 originalScale{1, 1, 1};
    Tween currentTween;
    Sequence currentSequence;
    PlayerModel* playerModel = nullptr;
};

// What a panel's buttons do: the exit animation first when the panel has an animator, then the
// work in its completion; at once without an animator.
inline void PlayExitThen(UIAnimator* animator, std::function<void()> work) {
    if (animator)
        animator->PlayExit(std::move(work));
    else if (work)
        work();
}
