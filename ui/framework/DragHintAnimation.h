#pragma once
// A looping hint for the introductions: a hand presses at one point, drags an object to another
// and lets go there; the object and the one it was dropped on disappear and a result pops up in
// their place. Without a carried object it is a tap at the first point (from = to). Positions are
// anchored positions; the carried object moves by the hand's own offset.
#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class DragHintAnimation : public Component {
  public:
    Ref<GameObject> hand;
    Ref<GameObject> carried;  // optional
    Ref<GameObject> target;   // optional: hidden when the drop lands
    Ref<GameObject> result;   // optional: pops up when the drop lands
    Vector2 from{0, 0};
    Vector2 to{0, 0};
    float startDelay = 0.5f;
    float moveDuration = 1.0f;
    float holdDuration = 1.2f;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine Loop();
    void Reset();
    void Land();
    void KillTweens();

    Vector2 carriedHome_;
};
