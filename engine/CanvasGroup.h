#pragma once
// Settings for a whole subtree: its alpha and whether it is interactable and blocks ray casts.
// This is the data part only; the UI toolkit's group, which the renderer and the ray casts read,
// replaces this file.
#include "engine/Component.h"
#include "engine/FieldBinder.h"
#include "engine/Math.h"

class CanvasGroup : public Component {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }

    void BindFields(FieldBinder& b) override {
        b.Field("alpha", alpha_);
        b.Field("interactable", interactable_);
        b.Field("blocksRaycasts", blocksRaycasts_);
    }

  private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};
