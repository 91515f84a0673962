/*
 * Shows a plate's gold as a label, pulses it when the amount changes and flies it to the money
 * counter, where the gold is credited. Init prepares a label for its plate, UpdateGold follows
 * later changes, and MoveToTarget starts the flight that ends in OnMoveComplete. The pulse and the
 * flight are separate routines with a handle each, so a new one replaces the old one of its kind.
 * After crediting, the label stays for a frame and then goes back to the pool.
 */
#include "game/board/RewardGold.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "services/PoolManager.h"
#include "services/PrefabsPath.h"
#include "services/ResourcesManager.h"
#include "ui/panels/TopViewPanel.h"

void RewardGold::BindFields(FieldBinder& b) {
    b.Field("rewardText", rewardText);
    b.Field("boostMark", boostMark);
}

void RewardGold::OnCreate() {
    uiModel = GetModel<UIModel>();
    playerModel = GetModel<PlayerModel>();
    if (Text* t = rewardText.get()) {
        // The untouched look is remembered once at creation; Init and each pulse return to it.
        _originalColor = t->color();
        _originalScale = t->transform().localScale();
    }
}

void RewardGold::Init(int gold, int gridIdx) {
    currentGold = gold;
    gridIndex = gridIdx;
    if (Text* t = rewardText.get()) {
        t->SetText(std::to_string(gold));
        // A label in use before may have been left in the middle of a pulse, so colour and scale
        // are put back.
        t->SetColor(_originalColor);
        t->transform().SetLocalScale(_originalScale);
    }
}

void RewardGold::UpdateGold(int newGold) {
    Text* t = rewardText.get();
    if (!t) return;
    int old = currentGold;
    currentGold = newGold;
    t->SetText(std::to_string(newGold));
    if (old == newGold) return;
    // Two pulses at once would both write colour and scale. The new one starts from the original
    // look, not from where the old one stopped.
    if (_scaleAnimCoroutine) StopRoutine(_scaleAnimCoroutine);
    _scaleAnimCoroutine = {};
    GameAudio::PlayEffect(AudioDef::FxSound::coinchange, playerModel);
    // An inactive label gets its new number and the sound, but no pulse.
    if (!isActiveAndEnabled()) return;
    Color target = newGold > old ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
    _scaleAnimCoroutine = StartRoutine(PlayChangeAnimation(target, 0.3f));
}

// The first half goes to the target colour and 1.5 times the scale, the second half back. With a
// duration of 0.3, each half lasts 0.15 s; at 0.075 s t is 0.5 and the scale 1.25 times the
// original.
Routine RewardGold::PlayChangeAnimation(Color targetColor, float duration) {
    float half = duration * 0.5f;
    Vector3 pulseScale = _originalScale * 1.5f;
    for (int phase = 0; phase < 2; ++phase) {
        Color fromColor = phase == 0 ? _originalColor : targetColor;
        Color toColor = phase == 0 ? targetColor : _originalColor;
        Vector3 fromScale = phase == 0 ? _originalScale : pulseScale;
        Vector3 toScale = phase == 0 ? pulseScale : _originalScale;
        float elapsed = 0;
        while (elapsed < half) {
            elapsed += Time::deltaTime();
            float t = std::clamp(elapsed / half, 0.0f, 1.0f);
            // The text is fetched anew after each wait, as it may vanish between two frames.
            if (Text* text = rewardText.get()) {
                text->SetColor(Color::Lerp(fromColor, toColor, t));
                text->transform().SetLocalScale(Vector3::Lerp(fromScale, toScale, t));
            }
            co_await NextFrame{};
        }
        // This sets the exact end look of the phase, even when the duration is 0 and the loop
        // never runs.
        if (Text* text = rewardText.get()) {
            text->SetColor(toColor);
            text->transform().SetLocalScale(toScale);
        }
    }
    if (Text* text = rewardText.get()) {
        text->SetColor(_originalColor);
        text->transform().SetLocalScale(_originalScale);
    }
    _scaleAnimCoroutine = {};
}

void RewardGold::MoveToTarget(Vector2 targetPos, float duration) {
    // A target of practically (0,0) stands for the money counter, so the origin itself cannot be
    // flown to.
    if (targetPos.sqrMagnitude() < 1e-10f) {
        // On its way to the counter the label is drawn above the top bar, not hidden under it.
        TopViewPanel* top = uiModel ? uiModel->TopViewPanel.get() : nullptr;
        if (top && top->gameObject()->activeInHierarchy() && gameObject()->parent() != top->gameObject())
            gameObject()->SetParent(top->gameObject(), true);
        // The target is worked out after the change of parent, because it is given in the parent's
        // local space.
        targetPos = GetGoldTextTargetPosition();
    }
    // A flight that is stopped never reaches OnMoveComplete, so starting again does not credit the
    // gold twice.
    if (_moveCoroutine) StopRoutine(_moveCoroutine);
    _moveCoroutine = {};
    // A label that is inactive is not credited.
    if (!isActiveAndEnabled()) return;
    _moveCoroutine = StartRoutine(Fly(targetPos, duration));
}

Vector2 RewardGold::GetGoldTextTargetPosition() const {
    TopViewPanel* top = uiModel ? uiModel->TopViewPanel.get() : nullptr;
    Text* money = top ? top->currentMoneyText.get() : nullptr;
    if (money) {
        Vector3 world = money->transform().position();
        if (GameObject* parent = gameObject()->parent()) {
            // Fly writes local positions, so the counter's world position is converted into the
            // space of the label's parent.
            Vector3 local = parent->transform().InverseTransformPoint(world);
            return {local.x, local.y};
        }
    }
    // This fixed point is used when the top bar, its money text or the label's parent is missing.
    return {1111, 700};
}

Routine RewardGold::Fly(Vector2 targetPos, float duration) {
    Vector3 s = transform().localPosition();
    Vector2 start{s.x, s.y};
    float elapsed = 0;
    while (elapsed < duration) {
        // The path is linear: from x 100 to 300 in 0.5 s, the label is at 200 after 0.25 s. A
        // duration of 0 skips the loop and lands at once.
        float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        Vector2 p = start + (targetPos - start) * t;
        transform().SetLocalPosition(Vector3{p.x, p.y, 0});
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    transform().SetLocalPosition(Vector3{targetPos.x, targetPos.y, 0});
    // The handle is cleared before the arrival code, so it no longer refers to a routine that is
    // ending.
    _moveCoroutine = {};
    OnMoveComplete();
}

Routine RewardGold::ReturnToPool() {
    co_await NextFrame{};
    Ref<RewardGold> self = this;
    ResourcesManager::LoadAsync<Template>(PrefabsPath::rewardGold, [self](const Template* tmpl) {
        // The load may finish later, when the label is gone or already inactive; pushing it then
        // could put it into the pool twice.
        if (tmpl && self && self->gameObject()->activeSelf()) PoolManager::Instance().PushObj(tmpl, self->gameObject());
    });
}

void RewardGold::OnMoveComplete() {
    if (!playerModel) return;
    if (currentGold <= 0) {
        // Nothing to credit; the label is not left standing on the counter.
        PoolManager::Instance().PushObj(PrefabsPath::rewardGold, gameObject());
        return;
    }
    try {
        // The credited amount is the number on display, not currentGold, which only decides
        // whether there is anything to credit.
        const std::string shown = rewardText ? rewardText->text() : std::string();
        size_t used = 0;
        int amount = std::stoi(shown, &used);
        // stoi stops quietly at the first character that is no digit: "12a" would give 12 with 2
        // of 3 characters used, so the lengths are compared.
        if (used != shown.size()) throw std::invalid_argument("not a number: " + shown);
        playerModel->AddGold(amount);
        TopViewPanel* top = uiModel ? uiModel->TopViewPanel.get() : nullptr;
        if (!top) throw std::runtime_error("TopViewPanel is missing");
        top->AddMoney(amount);
        GameAudio::PlayEffect(AudioDef::FxSound::coinend, playerModel);
        // Shown on the counter for a frame, so it is seen to land.
        StartRoutine(ReturnToPool());
    } catch (const std::exception& e) {
        Log::Warning(std::string("回收金币对象失败：") + e.what());
    }
}

// Init and UpdateGold leave the mark and the plate's tint alone, so both last until the next call
// here.
void RewardGold::SetBoosted(bool boosted) {
    if (Text* mark = boostMark.get()) mark->gameObject()->SetActive(boosted);
    // The label's plate turns green as well, which shows at a glance across the board.
    if (Image* plate = GetComponent<Image>()) plate->SetColor(boosted ? Color{0.62f, 1.0f, 0.55f, 1} : Color{1, 1, 1, 1});
}
