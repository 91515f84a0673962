/*
 * Plays the customer's frame animation and moves the figure along a horizontal line with tweens.
 * OnFrame picks the sprite list by the current state, while the walks switch that state and run a
 * single tween, held in walk. Starting a walk or resetting the figure kills the tween in progress,
 * so two walks never pull at the same position. Both kinds of walk share BeginWalk and differ in
 * where they end and what they do on arrival.
 */
#include "game/board/NpcStateAnime.h"

#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenEase.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "services/AudioDef.h"

void NpcStateAnime::BindFields(FieldBinder& b) {
    b.Field("speed", speed);
    b.Field("currIma", currIma);
    b.Field("eatSprites", eatSprites);
    b.Field("idleSprites", idleSprites);
    b.Field("moveSprites", moveSprites);
    b.Field("stopPositionX", stopPositionX);
    b.Field("initialPositionX", initialPositionX);
    b.Field("positionY", positionY);
}

void NpcStateAnime::OnCreate() {
    sp = speed;
    rectTransform = &transform();
    playerModel = GetModel<PlayerModel>();
    Log::Info(
        "[NpcStateAnime] Inspector配置: initialPositionX={0}, positionY={1}, 当前anchoredPosition.y={2}",
        initialPositionX, positionY, rectTransform->anchoredPosition().y);
    ChangeState(State::idle);
}

void NpcStateAnime::OnFrame() {
    sp -= Time::deltaTime();
    if (sp >= 0) return;
    // The timer restarts from the full interval and drops any overshoot: at 0.15 s per picture, a
    // frame of 0.5 s still moves on by one picture only.
    sp = speed;
    const std::vector<const Sprite*>& frames =
        state == State::move ? moveSprites : (state == State::idle ? idleSprites : eatSprites);
    Image* image = currIma.get();
    if (!frames.empty()) {
        // The lists can differ in length, and index is public, so it is checked before use.
        if (index < 0 || index >= static_cast<int>(frames.size())) index = 0;
        if (image) image->SetSprite(frames[index]);
        if (++index >= static_cast<int>(frames.size())) index = 0;
    }
    // The size follows the sprite just set, as pictures need not share one size.
    if (image) image->SetNativeSize();
}

void NpcStateAnime::SaveInitialPosition() {
    Vector3 p = transform().localPosition();
    initialPositionX = p.x;
    positionY = p.y;
}

void NpcStateAnime::ResetToInitialPosition() {
    // The tween has to stop first, or it would go on moving the figure away from the start.
    walk.Kill();
    isAnimating = false;
    transform().SetAnchoredPosition(Vector2{initialPositionX, positionY});
    ChangeState(State::idle);
}

void NpcStateAnime::BeginWalk() {
    walk.Kill();
    isAnimating = true;
    ChangeState(State::move);
    GameAudio::PlayEffect(AudioDef::FxSound::animal_walk, playerModel);
    Vector2 p = transform().anchoredPosition();
    // Only the height is corrected, so a walk begins from wherever the figure stands horizontally.
    transform().SetAnchoredPosition(Vector2{p.x, positionY});
}

void NpcStateAnime::MoveToTargetX(float targetX, float duration, std::function<void()> onComplete) {
    BeginWalk();
    // The tween can outlast the figure, so the callback holds a weak handle and does nothing once
    // the figure is gone.
    Ref<NpcStateAnime> self = this;
    walk = AnchorPos(transform(), Vector2{targetX, positionY}, duration)
               .SetEase(Ease::Linear)
               .OnComplete([self, onComplete = std::move(onComplete)] {
                   NpcStateAnime* npc = self.get();
                   if (!npc) return;
                   // The flag is cleared before onComplete, which may start another walk and set
                   // it again. The state stays at move after arrival, so the caller has to choose
                   // eating or idle.
                   npc->isAnimating = false;
                   Vector2 p = npc->transform().anchoredPosition();
                   npc->transform().SetAnchoredPosition(Vector2{p.x, npc->positionY});
                   if (onComplete) onComplete();
               });
}

void NpcStateAnime::MoveToStopPosition(float duration, std::function<void()> onComplete) {
    transform().SetAnchoredPosition(Vector2{initialPositionX, positionY});
    MoveToTargetX(stopPositionX, duration, std::move(onComplete));
}

void NpcStateAnime::Leave(float duration, std::function<void()> onComplete) {
    BeginWalk();
    Ref<NpcStateAnime> self = this;
    // A start left of the centre is mirrored to the right: from -1200 the figure walks out to
    // 1200.
    walk = AnchorPos(transform(), Vector2{std::fabs(initialPositionX), positionY}, duration)
               .SetEase(Ease::Linear)
               .OnComplete([self, onComplete = std::move(onComplete)] {
                   NpcStateAnime* npc = self.get();
                   if (!npc) return;
                   npc->isAnimating = false;
                   npc->ResetToInitialPosition();
                   if (onComplete) onComplete();
               });
}
