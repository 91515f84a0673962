/*
 * Runs a food piece on the board: it shows the values of one FoodInstance, follows the finger and
 * settles what a drop does. A press may catch a gliding piece, a drag carries it, and the release
 * merges it with another food, swaps the two, moves it to an empty plate or sends it home. Pieces
 * share FoodItemSystem's maps from plate to instance, piece and gold label, and these must agree
 * with each piece's currentGridIndex. The maps change at once on a drop, while the movement on
 * screen follows later.
 */
#include "game/board/FoodItemDrag.h"

#include <algorithm>
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenEase.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "game/board/FoodInstance.h"
#include "game/board/FoodItemSprite.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/board/RewardGold.h"
#include "game/board/SlotItem.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "services/PoolManager.h"
#include "services/PrefabsPath.h"
#include "ui/panels/MainViewPanel.h"

namespace {

// Gives null when the child or its Text is missing; the timer methods accept that, so a template
// may leave out a timer text.
Ref<Text> FindText(GameObject* root, const char* name) {
    GameObject* child = root ? root->FindDeep(name) : nullptr;
    return child ? child->GetComponent<Text>() : nullptr;
}

// Plain update: hidden unless the food has the effect, else the number.
bool ShowTimer(Text* text, bool shown, int value) {
    // False also tells the coloured variants that there is nothing to flash.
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
    uiModel = GetModel<UIModel>();
    canvasGroup = GetComponent<CanvasGroup>();
    delayTimerText = FindText(gameObject(), "DelayTimerText");
    selfDestroyTimerText = FindText(gameObject(), "SelfDestroyTimerText");
    selfMadeTimerText = FindText(gameObject(), "SelfMadeTimerText");
}

// Used for a fresh piece and again when a merge has changed the food a piece shows. It sets the
// home position but neither moves the piece nor changes its picture; the caller does both. A null
// instance leaves the piece as it was.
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
    // Visibility hangs on the effect, not on the count, so a timer that has reached 0 stays on
    // screen as "0".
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
    // Read before the red is set, since this is the colour the tween returns to.
    Color original = text->color();
    text->SetColor(Color::red());
    ColorTo(text, original, duration);
}

// Lasts until the next display update, which shows the texts of existing effects again.
void FoodItemDrag::HideAllTimerTexts() {
    for (Text* t : {delayTimerText.get(), selfDestroyTimerText.get(), selfMadeTimerText.get()})
        if (t) t->gameObject()->SetActive(false);
}

// ---- delay timer ----

bool FoodItemDrag::DecreaseDelayTimer() {
    // Without this stop a finished timer would go below 0 and report its end again on each call.
    if (delayOut <= 0 || delayTimer <= 0) return false;
    --delayTimer;
    UpdateDelayTimerDisplay();
    return delayTimer <= 0;
}

void FoodItemDrag::ResetDelayTimer() {
    delayTimer = delayTimerMax;
    UpdateDelayTimerDisplay();
}

// ---- drag and drop ----

namespace {

// The object a release lands on, or the nearest ancestor that is a board piece or a plate (a
// picture or text inside the piece that still takes rays counts as the piece).
GameObject* DropTarget(GameObject* hit) {
    // Starts at the hit object itself, so the innermost match wins: a piece is found before a
    // plate it might sit in.
    for (GameObject* g = hit; g; g = g->parent())
        if (g->CompareTag("Item") || g->CompareTag("Slot")) return g;
    // Nothing matched: the plain hit, or null, comes back and OnEndDrag treats it as no target.
    return hit;
}

}  // namespace

// False when there is no canvas or the point cannot be converted; callers must not use p then.
bool FoodItemDrag::PointerToCanvas(Vector2 screen, Vector2& p) const {
    Canvas* canvas = parentCanvas.get();
    if (!canvas) return false;
    return RectConversions::ScreenPointToLocalPointInRectangle(canvas->transform(), screen, p);
}

// The piece being carried, if it is still alive, carried and active. A leftover reference to a
// piece that is gone or switched off therefore does not block the next drag.
FoodItemDrag* FoodItemDrag::Dragged() {
    FoodItemDrag* d = dragged.get();
    return d && d->IsDragged() && d->isActiveAndEnabled() ? d : nullptr;
}

// The guard for input and for drop targets: the piece must take no part in a merge and the map
// must name it for its own plate. Changing currentGridIndex without FoodItemDrags, or the reverse,
// would make a piece ignore the finger.
bool FoodItemDrag::OnItsPlate() const {
    if (merging || leaving || !foodItemSystem) return false;
    auto it = foodItemSystem->FoodItemDrags.find(currentGridIndex);
    return it != foodItemSystem->FoodItemDrags.end() && it->second.get() == this;
}

// Pressing a gliding piece stops it under the finger, so it can be picked up on its way. A resting
// piece has no glide and nothing happens.
void FoodItemDrag::OnPointerDown(PointerEventData&) {
    if (!CanDrag || IsDragged() || Dragged() || !OnItsPlate() || !glide) return;
    StopRoutine(glide);
    glide = {};
}

// A press that never became a drag lets a caught piece go on home. Carried pieces are left to
// OnEndDrag.
void FoodItemDrag::OnPointerUp(PointerEventData&) {
    if (!CanDrag || IsDragged() || !OnItsPlate() || glide) return;
    Vector3 at = transform().localPosition();
    // Exact comparison works here because Move ends by setting the very target position.
    if (at.x != originalPosition.x || at.y != originalPosition.y) Glide(originalPosition);
}

void FoodItemDrag::OnBeginDrag(PointerEventData& e) {
    // Dragged() refuses a second piece while one is carried, so two fingers cannot carry two
    // foods.
    if (!CanDrag || IsDragged() || Dragged() || !OnItsPlate()) return;
    dragPointer = e.pointerId;
    dragged = this;
    // Taken from the finger: a glide home must not pull it back.
    if (glide) StopRoutine(glide);
    glide = {};
    // Drawn last among its siblings, so the carried food passes over the others.
    gameObject()->SetAsLastSibling();
    if (!parentCanvas) parentCanvas = RectConversions::CanvasOf(transform());
    // The press position, not the position the drag was recognised at, so the food stays under
    // the finger where it was taken.
    Vector2 p;
    Vector3 local = transform().localPosition();
    // The distance from finger to piece, added again in OnDrag. A piece at (100, 50) pressed at
    // (110, 45) gives (-10, 5); with the finger at (200, 100) it is placed at (190, 105).
    offsetPostion = PointerToCanvas(e.pressPosition, p) ? Vector2{local.x, local.y} - p : Vector2{0, 0};
    // The carried piece lies under the finger, so it must let rays through for the drop to find
    // what is beneath it.
    SetRaycastEnabled(false);
    ShowMergeHints();
}

void FoodItemDrag::OnDrag(PointerEventData& e) {
    // Other fingers on the same piece are ignored.
    if (!CanDrag || e.pointerId != dragPointer) return;
    Vector2 p;
    if (!PointerToCanvas(e.position, p)) return;
    Vector2 at = p + offsetPostion;
    transform().SetLocalPosition(Vector3{at.x, at.y, 0});
}

// Ends the carrying state only; the caller decides where the piece goes and when it takes rays
// again.
void FoodItemDrag::EndOfDrag() {
    dragPointer = kNoPointer;
    // Another piece may have become the carried one, and its reference must stay.
    if (dragged.get() == this) dragged.Reset();
    HideMergeHints();
}

void FoodItemDrag::OnDisable() {
    // Sent back to the pool while carried (the player left for the menu).
    if (IsDragged()) EndOfDrag();
}

// The food a release is aimed at, whether it hit the piece or the plate below it. Null means an
// empty plate or no board target; OnEndDrag tells the two apart by the tag.
FoodItemDrag* FoodItemDrag::FoodAt(GameObject* hit) const {
    if (!hit || !foodItemSystem) return nullptr;
    if (hit->CompareTag("Item")) return hit->GetComponent<FoodItemDrag>();
    if (!hit->CompareTag("Slot")) return nullptr;
    SlotItem* slot = hit->GetComponent<SlotItem>();
    auto it = slot ? foodItemSystem->FoodItemDrags.find(slot->gridIndex) : foodItemSystem->FoodItemDrags.end();
    return it == foodItemSystem->FoodItemDrags.end() ? nullptr : it->second.get();
}

void FoodItemDrag::OnEndDrag(PointerEventData& e) {
    if (e.pointerId != dragPointer) return;
    // Must come before SetRaycastEnabled(true), which has no effect while the piece counts as
    // carried.
    EndOfDrag();
    // Dragging was switched off or the plate was lost during the drag: the piece is put back at
    // once, without a glide, and nothing is dropped.
    if (!CanDrag || !OnItsPlate()) {
        if (glide) StopRoutine(glide);
        glide = {};
        transform().SetLocalPosition(Vector3{originalPosition.x, originalPosition.y, 0});
        SetRaycastEnabled(true);
        return;
    }
    // Looked up while the piece still lets rays through; once they are on again the piece could
    // hit itself.
    GameObject* hit = DropTarget(EventSystem::Current().Raycast(e.position).gameObject.get());
    bool handled = false;
    if (FoodItemDrag* target = FoodAt(hit)) {
        // A food busy with a merge takes nothing; its own plate sends the food home.
        if (target != this && target->OnItsPlate()) {
            // Foods that cannot merge trade places. A merge that fails leaves handled false, so
            // the food glides home instead of swapping.
            if (foodMergeSystem && foodMergeSystem->GetMergeType(this, target) > 0)
                handled = ExecuteMerge(target);
            else {
                SwapFoodItems(target);
                handled = true;
            }
        }
    } else if (hit && hit->CompareTag("Slot") && hit->GetComponent<SlotItem>()) {
        MoveToEmptySlot(hit->GetComponent<SlotItem>());
        handled = true;
    }
    // After a merge this changes nothing, because leaving keeps the source's rays off.
    SetRaycastEnabled(true);
    // Also reached when the food is let go over its own plate, where FoodAt returns this piece.
    if (!handled) Glide(originalPosition);
}

void FoodItemDrag::ShowMergeHints() {
    if (!foodMergeSystem) return;
    std::vector<int> grids = foodMergeSystem->GetMergeableGrids(this);
    MainViewPanel* main = foodItemSystem ? foodItemSystem->OpenMainView() : nullptr;
    if (!main || main->MergeHitBg.empty()) return;
    // Grids beyond the view's hint list, and empty entries in it, are passed over.
    for (int g : grids)
        if (g >= 0 && g < static_cast<int>(main->MergeHitBg.size()) && main->MergeHitBg[g])
            main->MergeHitBg[g]->SetActive(true);
}

void FoodItemDrag::HideMergeHints() {
    MainViewPanel* main = foodItemSystem ? foodItemSystem->OpenMainView() : nullptr;
    if (!main) return;
    // Clears the whole list, not just the hints shown for this food, so none can be left behind if
    // the mergeable plates changed meanwhile.
    for (auto& hint : main->MergeHitBg)
        if (hint) hint->SetActive(false);
}

// The data half of a merge, with no animation. Returns the new instance's id, or -1 with the board
// maps here untouched. On success the source's plate becomes empty, and the target's plate names
// the new instance while its piece stays in FoodItemDrags to show it later.
int FoodItemDrag::MergeData(FoodItemDrag* targetDrag) {
    if (!foodItemSystem || !foodMergeSystem || !targetDrag) return -1;
    int targetIndex = targetDrag->currentGridIndex;
    int sourceIndex = currentGridIndex;
    int newId = foodMergeSystem->ExecuteMerge(this, targetDrag);
    if (newId <= 0) return -1;
    if (!foodItemSystem->GetFoodInstance(newId)) return -1;

    foodItemSystem->CurrentRoundFood.erase(sourceIndex);
    foodItemSystem->CurrentRoundFood[targetIndex] = newId;
    foodItemSystem->FoodItemDrags.erase(sourceIndex);
    foodItemSystem->RecycleRewardGold(sourceIndex);
    return newId;
}

// Changes the data first and then plays two steps of 0.3 s: both pieces meet halfway and fade,
// then the target reappears as the new food and grows on its way home. False means no merge
// happened and the caller must send the food home.
bool FoodItemDrag::ExecuteMerge(FoodItemDrag* targetDrag) {
    if (!targetDrag) return false;
    int newId = MergeData(targetDrag);
    if (newId <= 0) return false;
    // Until the animation ends neither piece takes input, and the board's buttons wait: the
    // target still shows the old food, and a settlement must not start on it.
    leaving = true;
    merging = true;
    SetRaycastEnabled(false);
    targetDrag->merging = true;
    // The target's instanceId names the old food until InitFromInstance runs, so the id the plate
    // already holds is noted here meanwhile.
    targetDrag->pendingInstanceId = newId;
    foodItemSystem->BoardAnimationChanged();

    static constexpr float duration = 0.3f;
    CanvasGroup* sourceGroup = gameObject()->GetOrAddComponent<CanvasGroup>();
    CanvasGroup* targetGroup = targetDrag->gameObject()->GetOrAddComponent<CanvasGroup>();
    Vector3 a = transform().localPosition(), b = targetDrag->transform().localPosition();
    // Pieces at (0, 0) and (120, 40) meet at (60, 20).
    Vector3 middle{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    Vector3 sourceScale = transform().localScale(), targetScale = targetDrag->transform().localScale();
    GameAudio::PlayEffect(AudioDef::FxSound::merge, playerModel);
    // A running glide sets the position each frame and would fight the tween.
    if (glide) StopRoutine(glide);
    if (targetDrag->glide) targetDrag->StopRoutine(targetDrag->glide);
    LocalMove(gameObject(), middle, duration);
    LocalMove(targetDrag->gameObject(), middle, duration);
    Fade(sourceGroup, 0, duration);

    // Either piece may be gone by the time the tweens end, so the callbacks hold references and
    // test them.
    Ref<FoodItemDrag> source = this, target = targetDrag;
    FoodItemSystem* items = foodItemSystem;
    Fade(targetGroup, 0, duration)
        .OnComplete([source, target, items, newId, middle, sourceScale, targetScale] {
            if (FoodItemDrag* s = source.get()) {
                // The source goes back to the pool for reuse: a tween still running on it would
                // move or fade the next food shown with it. Moves belong to the object and fades
                // to the group, hence two kills.
                Tweens::Kill(s->gameObject());
                if (CanvasGroup* g = s->GetComponent<CanvasGroup>()) Tweens::Kill(g);
                s->transform().SetLocalScale(sourceScale);
                // The fade ended at 0; without this the reused piece would be invisible.
                if (CanvasGroup* g = s->GetComponent<CanvasGroup>()) g->SetAlpha(1);
                PoolManager::Instance().PushObj(PrefabsPath::Item, s->gameObject());
            }
            FoodItemDrag* t = target.get();
            const FoodInstance* merged = items->GetFoodInstance(newId);
            if (!t || !merged) return;
            // Only now does the target take on the new food's values, hidden by the fade; plate
            // and home stay its own.
            t->InitFromInstance(t->originalPosition, merged, t->currentGridIndex);
            t->pendingInstanceId = 0;
            // Pictures count from 0 and template ids from 1: template 7 shows picture 6.
            if (auto* sprite = t->GetComponent<FoodItemSprite>()) sprite->SetSprite(merged->templateId - 1);
            t->transform().SetLocalPosition(middle);
            t->transform().SetLocalScale(Vector3{0, 0, 0});
            if (CanvasGroup* g = t->GetComponent<CanvasGroup>()) g->SetAlpha(1);
            Scale(t->gameObject(), targetScale, duration).SetEase(Ease::OutBack);
            Vector3 home{t->originalPosition.x, t->originalPosition.y, 0};
            LocalMove(t->gameObject(), home, duration).OnComplete([target, items, newId] {
                // From here OnItsPlate can be true again and the piece takes input.
                if (FoodItemDrag* done = target.get()) done->merging = false;
                // Once a settlement has begun the labels carry its gold: no recomputing then.
                if (items->fsmManager && items->fsmManager->CurrentNodeName() == "GameMoveFoodState")
                    items->RefreshAllGoldDisplay();
                // Outside the condition on purpose: the end of the animation is reported in
                // whatever state the game is.
                items->BoardAnimationChanged();
                Log::Info("[融合] 完成融合动画，新实例ID: {0}", newId);
            });
        });
    return true;
}

// Homes, shown positions and map entries all trade places. With this piece dropped at (95, 5) and
// the target resting at (100, 0), this one lands on its new home at once and the target glides
// from (95, 5) to this piece's old home.
void FoodItemDrag::SwapFoodItems(FoodItemDrag* targetDrag) {
    GameAudio::PlayEffect(AudioDef::FxSound::exchangePos, playerModel);
    std::swap(originalPosition, targetDrag->originalPosition);
    int sourceIndex = currentGridIndex, targetIndex = targetDrag->currentGridIndex;
    Vector3 dropped = transform().localPosition(), there = targetDrag->transform().localPosition();
    transform().SetLocalPosition(Vector3{there.x, there.y, 0});
    targetDrag->transform().SetLocalPosition(Vector3{dropped.x, dropped.y, 0});
    // Takes the old plate numbers; it swaps currentGridIndex itself, so they must be read before.
    SyncSwapData(sourceIndex, targetIndex, targetDrag);
    Glide(originalPosition);
    targetDrag->Glide(targetDrag->originalPosition);
}

void FoodItemDrag::MoveToEmptySlot(SlotItem* targetSlot) {
    int sourceIndex = currentGridIndex, targetIndex = targetSlot->gridIndex;
    // The new home is set first, so a glide caught and released later continues to the new plate.
    originalPosition = targetSlot->pos;
    SyncMoveData(sourceIndex, targetIndex);
    Glide(originalPosition);
}

void FoodItemDrag::SyncSwapData(int sourceIndex, int targetIndex, FoodItemDrag* targetDrag) {
    if (!foodItemSystem) return;
    FoodItemSystem& items = *foodItemSystem;
    auto& food = items.CurrentRoundFood;
    auto s = food.find(sourceIndex), t = food.find(targetIndex);
    // If just one plate has an entry, that entry moves across and its old key is removed, so no
    // plate keeps an id it does not hold.
    if (s != food.end() && t != food.end())
        std::swap(s->second, t->second);
    else if (s != food.end()) {
        food[targetIndex] = s->second;
        food.erase(sourceIndex);
    } else if (t != food.end()) {
        food[sourceIndex] = t->second;
        food.erase(targetIndex);
    }
    items.FoodItemDrags[sourceIndex] = targetDrag;
    items.FoodItemDrags[targetIndex] = this;
    auto& labels = items.RewardGoldDict;
    auto ls = labels.find(sourceIndex), lt = labels.find(targetIndex);
    // Labels trade plates only as a pair, and each label's gridIndex is set to match its new key.
    if (ls != labels.end() && lt != labels.end()) {
        std::swap(ls->second, lt->second);
        if (RewardGold* g = ls->second.get()) g->gridIndex = sourceIndex;
        if (RewardGold* g = lt->second.get()) g->gridIndex = targetIndex;
    }
    std::swap(currentGridIndex, targetDrag->currentGridIndex);
    // Last, because gold depends on neighbours: the maps must show the new layout before it is
    // worked out.
    items.RefreshAllGoldDisplay();
}

// Carries the instance id, the piece and the gold label from one plate to the other. The old keys
// are erased so that the source plate counts as empty for later drops.
void FoodItemDrag::SyncMoveData(int sourceIndex, int targetIndex) {
    if (!foodItemSystem) return;
    FoodItemSystem& items = *foodItemSystem;
    auto it = items.CurrentRoundFood.find(sourceIndex);
    if (it != items.CurrentRoundFood.end()) {
        int id = it->second;
        items.CurrentRoundFood.erase(it);
        items.FoodItemDrags.erase(sourceIndex);
        auto label = items.RewardGoldDict.find(sourceIndex);
        if (label != items.RewardGoldDict.end()) {
            // Copied before the erase, which destroys the map's own reference.
            Ref<RewardGold> moved = label->second;
            items.RewardGoldDict.erase(label);
            items.RewardGoldDict[targetIndex] = moved;
            if (moved) moved->gridIndex = targetIndex;
        }
        items.CurrentRoundFood[targetIndex] = id;
        items.FoodItemDrags[targetIndex] = this;
    }
    currentGridIndex = targetIndex;
    items.RefreshAllGoldDisplay();
}

// ---- movement ----

void FoodItemDrag::SetPosition(Vector2 position) {
    Glide(position);
}

// Replaces any glide under way, so one routine at most sets the position. An inactive piece is
// placed straight away.
void FoodItemDrag::Glide(Vector2 position) {
    if (glide) StopRoutine(glide);
    glide = {};
    if (!isActiveAndEnabled()) {
        transform().SetLocalPosition(Vector3{position.x, position.y, 0});
        return;
    }
    glide = StartRoutine(Move(position));
}

// Each frame covers the share t of the distance still left: at 0.15 s t is 0.5, so half the
// remaining way is taken. The first frame has t = 0 and does not move the piece.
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
    // Sets the exact target, as the steps above only come near it and OnPointerUp compares without
    // tolerance.
    transform().SetLocalPosition(Vector3{position.x, position.y, 0});
    // An empty handle is how the pointer methods know that the piece is at rest.
    glide = {};
}

// Turning rays off works at any time; turning them on is refused while the piece is carried or
// leaving after a merge.
void FoodItemDrag::SetRaycastEnabled(bool enabled) {
    // ExecuteMerge may add the group after OnCreate looked for it, hence the second lookup.
    CanvasGroup* group = canvasGroup ? canvasGroup.get() : GetComponent<CanvasGroup>();
    if (group) group->SetBlocksRaycasts(enabled && !leaving && !IsDragged());
}

// Clears what an earlier use left on the piece. A merge source goes to the pool with leaving and
// merging still set, and until they are cleared here OnItsPlate stays false and its rays cannot be
// turned on.
void FoodItemDrag::ResetForDay() {
    if (IsDragged()) EndOfDrag();
    if (glide) StopRoutine(glide);
    glide = {};
    merging = false;
    leaving = false;
    pendingInstanceId = 0;
}
