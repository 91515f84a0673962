#pragma once
// A food on the board: copies of its instance's values (the gold and merge rules read these),
// its plate, its three timer texts, and the drag controls.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "game/core/GameArchitecture.h"

class Text;
class Canvas;
class CanvasGroup;
class RectTransform;
class FoodItemSystem;
class FoodMergeSystem;
class PlayerModel;
class SlotItem;
class UIModel;
struct FoodInstance;

class FoodItemDrag : public Component,
                     public GameController,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  public:
    // One switch for all pieces, set by the main view's operate switch.
    static inline bool CanDrag = false;
    // The board takes one drag at a time: a second finger cannot pick up a food while another
    // is being carried (a food under one finger would otherwise be swapped from under it).
    static FoodItemDrag* Dragged();

    Vector2 originalPosition;  // the plate's position in the item container
    Vector2 offsetPostion;     // pointer to item, taken when a drag starts
    std::string itemName, itemDesc;
    int rarityLV = 0, probability = 0, baseOut = 0, delayOut = 0;
    int itemId = 0;  // the instance's templateId
    int instanceId = 0;
    int probabilityTimer = 0, delayTimer = 0;
    int delayTimerMax = 0;  // delayTimer at the last initialisation
    int selfDestroyTimer = 0, selfDestroyPro = 0;
    std::string selfDestroyOut, selfDestroyEvolution;
    int selfMadeTimer = 0, selfMadePro = 0;
    std::string selfMadeFood, selfMadeFoodCount;
    bool isOtherFoodEffect = false;
    int AddEffect = 0, MultiplyEffect = 0, MaxEffectCount = 0, mergeLevel = 1;
    int currentGridIndex = 0;
    // A merge is animating on this piece: as its target it shows the merged food only when the
    // animation ends (pendingInstanceId until then); as its source it is leaving. Either way it
    // takes no drag and no drop.
    bool merging = false;
    int pendingInstanceId = 0;
    // On its way back to the pool (a merge source, a self-destroyed food): it never takes input again.
    bool leaving = false;
    Ref<Text> delayTimerText, selfDestroyTimerText, selfMadeTimerText;
    PlayerModel* playerModel = nullptr;

    // Shows a (new) food: copies the instance's values; the item itself is not moved.
    void InitFromInstance(Vector2 pos, const FoodInstance* instance, int gridIndex);
    void InitFromInstance(Vector2 pos, const FoodInstance& instance, int gridIndex) {
        InitFromInstance(pos, &instance, gridIndex);
    }

    void UpdateAllTimerDisplay();
    void UpdateDelayTimerDisplay();
    void UpdateSelfDestroyTimerDisplay();
    void UpdateSelfMadeTimerDisplay();
    // The same, and each shown text flashes red and fades back to its colour over duration.
    void UpdateAllTimerDisplayWithColor(float duration);
    void UpdateDelayTimerDisplayWithColor(float duration);
    void UpdateSelfDestroyTimerDisplayWithColor(float duration);
    void UpdateSelfMadeTimerDisplayWithColor(float duration);
    void HideAllTimerTexts();

    // One day less on the delay timer; true when it has run out.
    bool DecreaseDelayTimer();
    void ResetDelayTimer();
    int GetDelayOutGold() const { return delayOut; }
    int GetCurrentGridIndex() const { return currentGridIndex; }

    // Drag and drop: while dragging, the plates whose food this one merges with light up; the
    // release merges with or swaps with the food under the pointer, moves to the empty plate
    // under it, or glides home. One food moves at a time: while one is held, other pointers
    // (a second finger) drag nothing.
    // A finger on a gliding food holds it where it is; let go without a drag, it glides home.
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // Glides the item to a position in 0.3 s.
    void SetPosition(Vector2 position);

    // Whether the piece receives pointer input (its canvas group blocks rays).
    // A leaving piece never takes rays again.
    void SetRaycastEnabled(bool enabled);
    // Taken from the pool for a new day: no merge, not leaving, not dragged.
    void ResetForDay();
    bool IsDragged() const { return dragPointer != kNoPointer; }

    // What a drop changes in the data, without the show (a headless game plays with these).
    // Merges this food into the target and updates the day's maps (this plate's label goes);
    // the new instance id, or -1 when the merge system refused (nothing changed).
    int MergeData(FoodItemDrag* targetDrag);
    void SyncSwapData(int sourceIndex, int targetIndex, FoodItemDrag* targetDrag);
    void SyncMoveData(int sourceIndex, int targetIndex);

  protected:
    void OnCreate() override;
    void OnDisable() override;

  private:
    void PlayTextColorAnimation(Text* text, float duration);
    void ShowMergeHints();
    void HideMergeHints();
    // False when the merge system refused (nothing changed).
    bool ExecuteMerge(FoodItemDrag* targetDrag);
    void SwapFoodItems(FoodItemDrag* targetDrag);
    void MoveToEmptySlot(SlotItem* targetSlot);
    // The pointer in the canvas rectangle's space.
    bool PointerToCanvas(Vector2 screen, Vector2& p) const;
    Routine Move(Vector2 position);
    void Glide(Vector2 position);
    // The piece a release acts on: the food under the pointer, or the food standing on the plate
    // under it (a plate's drop area is larger than the food's picture); null for none.
    FoodItemDrag* FoodAt(GameObject* hit) const;
    // Whether the maps hold this piece on its plate and nothing animates on it.
    bool OnItsPlate() const;
    void EndOfDrag();

    static constexpr int kNoPointer = -1000;
    int dragPointer = kNoPointer;  // the pointer carrying this piece
    static inline Ref<FoodItemDrag> dragged;

    Ref<CanvasGroup> canvasGroup;
    FoodItemSystem* foodItemSystem = nullptr;
    FoodMergeSystem* foodMergeSystem = nullptr;
    UIModel* uiModel = nullptr;
    Ref<Canvas> parentCanvas;
    RoutineHandle glide;
};
