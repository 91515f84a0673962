#pragma once
// The gold label under a food: the amount the food pays at this day's settlement. Changes pulse
// green (more) or red (less); at the end of the day the label flies to the gold counter, where its
// amount is credited to the player and counted up on the top bar.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/GameArchitecture.h"

class Text;
class PlayerModel;
class UIModel;

class RewardGold : public Component, public GameController {
  public:
    Ref<Text> rewardText;
    // Shown while neighbours raise the food's gold, so the player sees why it earns more.
    Ref<Text> boostMark;
    int currentGold = 0;
    int gridIndex = 0;
    PlayerModel* playerModel = nullptr;
    UIModel* uiModel = nullptr;

    // Sets up a label taken from the pool.
    void Init(int gold, int gridIdx);
    // Shows a new amount; without a text nothing changes, not even currentGold.
    void UpdateGold(int newGold);
    void SetBoosted(bool boosted);
    // Flies to targetPos in the parent's space (zero: the gold counter) and credits the gold on
    // arrival.
    void MoveToTarget(Vector2 targetPos, float duration);
    bool IsFlying() const { return static_cast<bool>(_moveCoroutine) && IsRoutineRunning(_moveCoroutine); }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;

  private:
    Routine PlayChangeAnimation(Color targetColor, float duration);
    Vector2 GetGoldTextTargetPosition() const;
    Routine Fly(Vector2 targetPos, float duration);
    void OnMoveComplete();
    Routine ReturnToPool();

    RoutineHandle _scaleAnimCoroutine;
    Color _originalColor = Color::white();
    Vector3 _originalScale{1, 1, 1};
    RoutineHandle _moveCoroutine;
};
