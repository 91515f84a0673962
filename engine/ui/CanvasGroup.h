#pragma once
// Settings for a whole subtree: its alpha (multiplied down the tree), whether its buttons are
// interactable and whether it blocks ray casts. A group with ignoreParentGroups starts afresh
// instead of combining with the groups above it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

class GameObject;

class CanvasGroup final : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v);

    // The combined effect of the enabled groups on an object and its ancestors.
    static float EffectiveAlpha(const GameObject* go);
    static bool AllowsInteraction(const GameObject* go);
    static bool AllowsRaycasts(const GameObject* go);
    // Changes whenever what AllowsInteraction answers may have changed for some object.
    static uint64_t InteractionVersion();

    void BindFields(FieldBinder& b) override;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};
