#pragma once
// A customer figure on the main view. Only its animation state is here so far: the food item
// system remembers the day's customer and sets it eating at the settlement. Frames and walks
// come with the customers.
#include "engine/Component.h"
#include "engine/FieldBinder.h"
#include "game/core/GameArchitecture.h"

class NpcStateAnime : public Component, public GameController {
  public:
    enum class State : int { eat = 0, idle = 1, move = 2 };

    State state = State::idle;
    int index = 0;  // next frame within the current state's frames

    void ChangeState(State sta) {
        state = sta;
        index = 0;
    }
    void StartEating() { ChangeState(State::eat); }
    void StopEating() { ChangeState(State::idle); }
};
