#include "game/board/FoodItemDrag.h"

#include <algorithm>
#include <string>

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/UITweens.h"
#include "game/board/FoodInstance.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/core/PlayerModel.h"

namespace {

Ref<Text> FindText(GameObject* root, const char* name) {
    GameObject* child = root ? root->FindDeep(name) : nullptr;
    return child ? child->GetComponent<Text>() : nullptr;
}

// Plain update: hidden unless the food has the effect, else the number.
bool ShowTimer(Text* text, bool shown, int value) {
    if (!text) return false;
    text->gameObject()->SetActive(shown);
    if (shown) text->SetText(std::to_string(value));
    return shown;
}

}  // namespace

void FoodItemDrag::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    foodMergeSystem = GetSystem<FoodMergeSystem>();
    playerModel = GetModel<PlayerModel>();
    canvasGroup = GetComponent<CanvasGroup>();
    delayTimerText = FindText(gameObject(), "DelayTimerText");
    selfDestroyTimerText = FindText(gameObject(), "SelfDestroyTimerText");
    selfMadeTimerText = FindText(gameObject(), "SelfMadeTimerText");
}

void FoodItemDrag::InitFromInstance(Vector2 pos, const FoodInstance* instance, int gridIndex) {
    if (!instance) return;
    originalPosition = pos;
    instanceId = instance->instanceId;
    itemId = instance->templateId;
    itemName = instance->itemName;
    itemDesc = instance->itemDesc;
    rarityLV = instance->rarityLV;
    probability = instance->probability;
    baseOut = instance->baseOut;
    delayOut = instance->delayOut;
    probabilityTimer = instance->probabilityTimer;
    delayTimer = instance->delayTimer;
    delayTimerMax = instance->delayTimer;
    selfDestroyTimer = instance->selfDestroyTimer;
    selfDestroyPro = instance->selfDestroyPro;
    selfDestroyOut = instance->selfDestroyOut;
    selfDestroyEvolution = instance->selfDestroyEvolution;
    selfMadeTimer = instance->selfMadeTimer;
    selfMadePro = instance->selfMadePro;
    selfMadeFood = instance->selfMadeFood;
    selfMadeFoodCount = instance->selfMadeFoodCount;
    isOtherFoodEffect = instance->isOtherFoodEffect;
    AddEffect = instance->AddEffect;
    MultiplyEffect = instance->MultiplyEffect;
    MaxEffectCount = instance->MaxEffectCount;
    mergeLevel = instance->mergeLevel;
    currentGridIndex = gridIndex;
    UpdateAllTimerDisplay();
}

// ---- timer texts ----

void FoodItemDrag::UpdateAllTimerDisplay() {
    UpdateDelayTimerDisplay();
    UpdateSelfDestroyTimerDisplay();
    UpdateSelfMadeTimerDisplay();
}
void FoodItemDrag::UpdateDelayTimerDisplay() {
    ShowTimer(delayTimerText.get(), delayOut > 0, delayTimer);
}
void FoodItemDrag::UpdateSelfDestroyTimerDisplay() {
    ShowTimer(selfDestroyTimerText.get(), selfDestroyPro > 0, selfDestroyTimer);
}
void FoodItemDrag::UpdateSelfMadeTimerDisplay() {
    ShowTimer(selfMadeTimerText.get(), selfMadePro > 0, selfMadeTimer);
}

void FoodItemDrag::UpdateAllTimerDisplayWithColor(float duration) {
    UpdateDelayTimerDisplayWithColor(duration);
    UpdateSelfDestroyTimerDisplayWithColor(duration);
    UpdateSelfMadeTimerDisplayWithColor(duration);
}
void FoodItemDrag::UpdateDelayTimerDisplayWithColor(float duration) {
    if (ShowTimer(delayTimerText.get(), delayOut > 0, delayTimer))
        PlayTextColorAnimation(delayTimerText, duration);
}
void FoodItemDrag::UpdateSelfDestroyTimerDisplayWithColor(float duration) {
    if (ShowTimer(selfDestroyTimerText.get(), selfDestroyPro > 0, selfDestroyTimer))
        PlayTextColorAnimation(selfDestroyTimerText, duration);
}
void FoodItemDrag::UpdateSelfMadeTimerDisplayWithColor(float duration) {
    if (ShowTimer(selfMadeTimerText.get(), selfMadePro > 0, selfMadeTimer))
        PlayTextColorAnimation(selfMadeTimerText, duration);
}

void FoodItemDrag::PlayTextColorAnimation(Text* text, float duration) {
    if (!text) return;
    Color original = text->color();
    text->SetColor(Color::red());
    ColorTo(text, original, duration);
}

void FoodItemDrag::HideAllTimerTexts() {
    for (Text* t : {delayTimerText.get(), selfDestroyTimerText.get(), selfMadeTimerText.get()})
        if (t) t->gameObject()->SetActive(false);
}

// ---- delay timer ----

bool FoodItemDrag::DecreaseDelayTimer() {
    if (delayOut <= 0 || delayTimer <= 0) return false;
    --delayTimer;
    UpdateDelayTimerDisplay();
    return delayTimer <= 0;
}

void FoodItemDrag::ResetDelayTimer() {
    delayTimer = delayTimerMax;
    UpdateDelayTimerDisplay();
}

// ---- input and movement ----

void FoodItemDrag::OnBeginDrag(PointerEventData&) {}
void FoodItemDrag::OnDrag(PointerEventData&) {}
void FoodItemDrag::OnEndDrag(PointerEventData&) {}

void FoodItemDrag::SetPosition(Vector2 position) {
    StartRoutine(Move(position));
}

Routine FoodItemDrag::Move(Vector2 position) {
    constexpr float duration = 0.3f;
    float elapsed = 0;
    while (elapsed < duration) {
        // Each frame starts from where the item is, so the glide slows towards its end.
        float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        Vector3 current = transform().localPosition();
        transform().SetLocalPosition(
            Vector3{current.x + t * (position.x - current.x), current.y + t * (position.y - current.y), 0});
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    transform().SetLocalPosition(Vector3{position.x, position.y, 0});
}

void FoodItemDrag::SetRaycastEnabled(bool enabled) {
    CanvasGroup* group = canvasGroup ? canvasGroup.get() : GetComponent<CanvasGroup>();
    if (group) group->SetBlocksRaycasts(enabled);
}
