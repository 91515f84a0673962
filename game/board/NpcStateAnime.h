#pragma once
// A customer figure on the main view: a three-state frame animation (eat, idle, move) and walks
// along a horizontal line, in anchored positions of the main view. It has no rules of its own;
// the food item system picks one figure a day and drives it.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/core/GameArchitecture.h"

class Image;
class PlayerModel;
class RectTransform;
struct Sprite;

class NpcStateAnime : public Component, public GameController {
  public:
    enum class State : int32_t { eat = 0, idle = 1, move = 2 };

    float speed = 0.15f;  // seconds per frame
    float sp = 0;         // time left until the next frame
    PlayerModel* playerModel = nullptr;
    State state = State::idle;
    Ref<Image> currIma;
    std::vector<const Sprite*> eatSprites, idleSprites, moveSprites;
    int index = 0;  // next frame within the current state's frames
    float stopPositionX = 0;
    float initialPositionX = -1200;
    float positionY = 0;
    bool isAnimating = false;
    RectTransform* rectTransform = nullptr;

    void ChangeState(State sta) {
        state = sta;
        index = 0;
    }
    void StartEating() { ChangeState(State::eat); }
    void StopEating() { ChangeState(State::idle); }

    void SaveInitialPosition();
    Vector3 GetInitialPosition() const { return {initialPositionX, positionY, 0}; }
    // Back at the start at once, idle; a running walk stops without its completion action.
    void ResetToInitialPosition();
    void MoveToTargetX(float targetX, float duration, std::function<void()> onComplete = nullptr);
    // From the start to the stall.
    void MoveToStopPosition(float duration, std::function<void()> onComplete = nullptr);
    // Off to |initialPositionX|, then back at the start, idle, before onComplete runs.
    void Leave(float duration, std::function<void()> onComplete = nullptr);

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnFrame() override;

  private:
    // Steps 1 to 4 of every walk.
    void BeginWalk();

    Tween walk;
};
FOODSTALL_ENUM_NAMES(NpcStateAnime::State, "eat", "idle", "move");
