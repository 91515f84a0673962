/*
 * Plays a UI element's entrance and exit as tweens of its position, scale or alpha. PlayEnter and
 * PlayExit stop what is running, start the sound and then call DoEnterAnimation or
 * DoExitAnimation, at once or from a sequence that waits out the delay. The position and scale
 * read in OnCreate are the rest state that resets return to and slides are measured from.
 * currentTween and currentSequence hold the running animation, so that a new one or disabling can
 * stop it.
 */
#include "ui/framework/UIAnimator.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UITweens.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "services/AudioDef.h"

void UIAnimator::BindFields(FieldBinder& b) {
    b.Field("enterType", enterType);
    b.Field("enterDuration", enterDuration);
    b.Field("enterDelay", enterDelay);
    b.Field("enterEase", enterEase);
    b.Field("playOnEnable", playOnEnable);
    b.Field("exitType", exitType);
    b.Field("exitDuration", exitDuration);
    b.Field("exitDelay", exitDelay);
    b.Field("exitEase", exitEase);
    b.Field("slideOffset", slideOffset);
    b.Field("scaleFrom", scaleFrom);
    b.Field("scaleTo", scaleTo);
    b.Field("bounceScale", bounceScale);
    b.Field("playEnterSound", playEnterSound);
    b.Field("playExitSound", playExitSound);
}

void UIAnimator::OnCreate() {
    canvasGroup = GetComponent<CanvasGroup>();
    playerModel = GetModel<PlayerModel>();
    // Decided once, so a fading type has to be set before creation for the group to be added here.
    if (!canvasGroup && NeedCanvasGroup()) canvasGroup = gameObject()->AddComponent<CanvasGroup>();
    // The rest state is whatever the element has now, so it must be read before an animation moves
    // or scales it.
    originalPosition = transform().anchoredPosition();
    originalScale = transform().localScale();
}

void UIAnimator::OnEnable() {
    if (playOnEnable) PlayEnter(nullptr);
}

void UIAnimator::OnDisable() {
    // Stopped before the reset, as a running tween would write over the restored values.
    KillCurrentAnimation();
    ResetToOriginalImmediate();
}

bool UIAnimator::NeedCanvasGroup() const {
    auto fades = [](UIAnimationType t) {
        return t == UIAnimationType::Fade || t == UIAnimationType::ScaleAndFade;
    };
    return fades(enterType) || fades(exitType);
}

Ease UIAnimator::GetEase(UIEaseType easeType) {
    switch (easeType) {
        case UIEaseType::InOutSine:
            return Ease::InOutSine;
        case UIEaseType::OutBack:
            return Ease::OutBack;
        case UIEaseType::OutElastic:
            return Ease::OutElastic;
        case UIEaseType::OutBounce:
            return Ease::OutBounce;
        case UIEaseType::InOutQuad:
            return Ease::InOutQuad;
        case UIEaseType::OutQuart:
            return Ease::OutQuart;
        default:  // Linear, and any value a template may hold outside the list
            return Ease::Linear;
    }
}

// A unit vector towards the side the type names, with y pointing up. Entrances start on that side
// and exits leave towards it, slideOffset away from the rest position; types that do not slide
// give no offset.
Vector2 UIAnimator::SlideDirection(UIAnimationType type) const {
    switch (type) {
        case UIAnimationType::SlideFromLeft:
            return {-1, 0};
        case UIAnimationType::SlideFromRight:
            return {1, 0};
        case UIAnimationType::SlideFromTop:
            return {0, 1};
        case UIAnimationType::SlideFromBottom:
            return {0, -1};
        default:
            return {0, 0};
    }
}

// s is the scale itself, not a factor on originalScale: an element resting at 2 that enters with a
// scaleTo of 1 ends at 1.
void UIAnimator::SetScale(float s) {
    transform().SetLocalScale({s, s, s});
}

void UIAnimator::SetAlpha(float a) {
    // Does nothing without a group, so the resets can call it for types that do not fade.
    if (CanvasGroup* g = canvasGroup.get()) g->SetAlpha(a);
}

void UIAnimator::KillCurrentAnimation() {
    currentTween.Kill(false);
    currentSequence.Kill(false);
    currentTween = {};
    currentSequence = {};
}

void UIAnimator::ResetToOriginalImmediate() {
    transform().SetAnchoredPosition(originalPosition);
    transform().SetLocalScale(originalScale);
    // The rest alpha is taken to be 1; unlike position and scale, it is not read from the element.
    SetAlpha(1);
}

void UIAnimator::ResetToOriginal() {
    KillCurrentAnimation();
    ResetToOriginalImmediate();
}

// Puts the element in its start pose before any delay. Without this it would stand at rest during
// enterDelay and then jump to the start of the animation.
void UIAnimator::ResetToEnterState() {
    switch (enterType) {
        case UIAnimationType::Fade:
            SetAlpha(0);
            break;
        case UIAnimationType::SlideFromLeft:
        case UIAnimationType::SlideFromRight:
        case UIAnimationType::SlideFromTop:
        case UIAnimationType::SlideFromBottom:
            transform().SetAnchoredPosition(originalPosition + SlideDirection(enterType) * slideOffset);
            break;
        case UIAnimationType::ScaleAndFade:
            SetAlpha(0);
            SetScale(scaleFrom);
            break;
        case UIAnimationType::Scale:
        case UIAnimationType::Bounce:
        case UIAnimationType::Popup:
            SetScale(scaleFrom);
            break;
        default:
            break;
    }
}

void UIAnimator::PlayEnter(std::function<void()> onComplete) {
    KillCurrentAnimation();
    // Clears what an earlier animation left behind. After a slide exit, for example, the element
    // is still off its place, and a Fade entrance by itself would only change the alpha.
    ResetToOriginalImmediate();
    ResetToEnterState();
    // The sound starts with the call, not after enterDelay.
    if (playEnterSound && enterType != UIAnimationType::None)
        GameAudio::PlayEffect(AudioDef::FxSound::uishow, playerModel);
    if (enterDelay > 0) {
        // Type, ease and duration are read when the delay has passed, so changes made during the
        // wait still count. The sequence is kept in currentSequence so that it can be stopped
        // before the animation begins.
        currentSequence = Tweens::NewSequence()
                              .AppendInterval(enterDelay)
                              .AppendCallback([this, onComplete] { DoEnterAnimation(onComplete); })
                              .SetTarget(this);  // the callback needs this component
    } else {
        DoEnterAnimation(std::move(onComplete));
    }
}

void UIAnimator::PlayExit(std::function<void()> onComplete) {
    // There is no reset here: an exit that interrupts an entrance goes on from the pose reached so
    // far. Afterwards the element keeps its end pose until a reset, the next PlayEnter or
    // OnDisable.
    KillCurrentAnimation();
    if (playExitSound && exitType != UIAnimationType::None)
        GameAudio::PlayEffect(AudioDef::FxSound::close_window, playerModel);
    if (exitDelay > 0) {
        currentSequence = Tweens::NewSequence()
                              .AppendInterval(exitDelay)
                              .AppendCallback([this, onComplete] { DoExitAnimation(onComplete); })
                              .SetTarget(this);  // the callback needs this component
    } else {
        DoExitAnimation(std::move(onComplete));
    }
}

void UIAnimator::DoEnterAnimation(std::function<void()> onComplete) {
    Ease e = GetEase(enterEase);
    float d = enterDuration;
    RectTransform& rt = transform();
    // OnEnable passes nullptr, and calling an empty std::function throws, hence the test.
    auto finish = [onComplete] {
        if (onComplete) onComplete();
    };
    switch (enterType) {
        case UIAnimationType::None:
            // Without a delay this runs onComplete before PlayEnter returns.
            finish();
            break;
        case UIAnimationType::Fade:
            SetAlpha(0);
            currentTween = Fade(canvasGroup.get(), 1, d).SetEase(e).OnComplete(finish);
            break;
        case UIAnimationType::Scale:
            SetScale(scaleFrom);
            currentTween = Scale(rt, scaleTo, d).SetEase(e).OnComplete(finish);
            break;
        case UIAnimationType::SlideFromLeft:
        case UIAnimationType::SlideFromRight:
        case UIAnimationType::SlideFromTop:
        case UIAnimationType::SlideFromBottom:
            // Set again here, so the slide starts from the full offset even if something moved the
            // element during the delay.
            rt.SetAnchoredPosition(originalPosition + SlideDirection(enterType) * slideOffset);
            currentTween = AnchorPos(rt, originalPosition, d).SetEase(e).OnComplete(finish);
            break;
        case UIAnimationType::ScaleAndFade:
            SetAlpha(0);
            SetScale(scaleFrom);
            // Join runs the scale alongside the fade. finish belongs to the sequence and not to
            // its parts, so it runs once, after both.
            currentSequence = Tweens::NewSequence()
                                  .Append(Fade(canvasGroup.get(), 1, d).SetEase(e))
                                  .Join(Scale(rt, scaleTo, d).SetEase(e))
                                  .OnComplete(finish)
                                  .SetTarget(gameObject());
            break;
        case UIAnimationType::Bounce:
            SetScale(scaleFrom);
            // Bounce brings its own curve; enterEase has no effect on it.
            currentTween = Scale(rt, scaleTo, d).SetEase(Ease::OutBounce).OnComplete(finish);
            break;
        case UIAnimationType::Popup:
            SetScale(scaleFrom);
            // Two steps share the duration: with 0.5 seconds, 0.3 go to reaching bounceScale and
            // 0.2 to settling at scaleTo. enterEase is not used.
            currentSequence = Tweens::NewSequence()
                                  .Append(Scale(rt, bounceScale, d * 0.6f).SetEase(Ease::OutQuad))
                                  .Append(Scale(rt, scaleTo, d * 0.4f).SetEase(Ease::OutQuad))
                                  .OnComplete(finish)
                                  .SetTarget(gameObject());
            break;
        default:
            break;  // an unknown type animates nothing and never completes
    }
}

void UIAnimator::DoExitAnimation(std::function<void()> onComplete) {
    Ease e = GetEase(exitEase);
    float d = exitDuration;
    RectTransform& rt = transform();
    auto finish = [onComplete] {
        if (onComplete) onComplete();
    };
    switch (exitType) {
        case UIAnimationType::None:
            finish();
            break;
        case UIAnimationType::Fade:
            // Exits set no start value, so the fade begins at the current alpha.
            currentTween = Fade(canvasGroup.get(), 0, d).SetEase(e).OnComplete(finish);
            break;
        case UIAnimationType::Scale:
            // Exits shrink to scaleFrom, the value entrances grow from; there is no separate exit
            // scale.
            currentTween = Scale(rt, scaleFrom, d).SetEase(e).OnComplete(finish);
            break;
        case UIAnimationType::SlideFromLeft:
        case UIAnimationType::SlideFromRight:
        case UIAnimationType::SlideFromTop:
        case UIAnimationType::SlideFromBottom:
            // The target is computed from the rest position and not from the current one, so an
            // interrupted slide still ends at the same point.
            currentTween = AnchorPos(rt, originalPosition + SlideDirection(exitType) * slideOffset, d)
                               .SetEase(e)
                               .OnComplete(finish);
            break;
        case UIAnimationType::ScaleAndFade:
            currentSequence = Tweens::NewSequence()
                                  .Append(Fade(canvasGroup.get(), 0, d).SetEase(e))
                                  .Join(Scale(rt, scaleFrom, d).SetEase(e))
                                  .OnComplete(finish)
                                  .SetTarget(gameObject());
            break;
        case UIAnimationType::Bounce:
        case UIAnimationType::Popup:
            // InBack first swings a little the other way, so the element swells briefly before it
            // shrinks to a smaller scaleFrom. exitEase is not used.
            currentTween = Scale(rt, scaleFrom, d).SetEase(Ease::InBack).OnComplete(finish);
            break;
        default:
            // As with the entrance, onComplete is not called for an unknown type.
            break;
    }
}
