#pragma once
// Makes one UI rectangle follow another: every frame, once everything else has moved, the own
// anchored position moves towards the target's anchored position plus offset by a fixed fraction
// (smoothSpeed, 1 follows exactly).
// Both rectangles should share a parent or at least their anchors. A gold label follows its food.
#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class UIFollow : public Component {
  public:
    Ref<GameObject> target;
    Vector2 offset{0, 0};
    float smoothSpeed = 1;

    void Bind(GameObject* t) { target = t; }
    void Unbind() { target.Reset(); }

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnLateFrame() override;

  private:
    RectTransform* _rt = nullptr;
};
