#pragma once
// The gold label under a food: the amount the food pays at this day's settlement. At the end of
// the day it flies to the gold counter, where its amount is credited.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/core/GameArchitecture.h"

class Text;
class PlayerModel;
class UIModel;

class RewardGold : public Component, public GameController {
  public:
    Ref<Text> rewardText;
    int currentGold = 0;
    int gridIndex = 0;
    PlayerModel* playerModel = nullptr;
    UIModel* uiModel = nullptr;

    // Sets up a label taken from the pool.
    void Init(int gold, int gridIdx);
    // Shows a new amount; without a text nothing changes, not even currentGold.
    void UpdateGold(int newGold);
    // Flies to targetPos in the parent's space (zero: the gold counter) and credits the gold on
    // arrival. The flight comes with the top bar's gold counter; until then it does nothing.
    void MoveToTarget(Vector2 targetPos, float duration);

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    RoutineHandle _scaleAnimCoroutine;
    Color _originalColor = Color::white();
    Vector3 _originalScale{1, 1, 1};
    RoutineHandle _moveCoroutine;
};
