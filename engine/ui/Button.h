#pragma once
// A clickable control: onClick runs when a left press and its release both land on it while it
// is interactable (its own flag and every canvas group above it). Its target graphic (by default
// the graphic on the same object) is tinted for the normal, pressed and disabled states.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/PersistentCall.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

#include <cstdint>

class Graphic;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // Own flag, enabled, and allowed by the canvas groups above.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g);

    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    UIEvent<> onClick;
    // Calls the template binds to a click, run before the listeners added by code.
    std::vector<PersistentCall> onClickCalls;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void BindFields(FieldBinder& b) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void ApplyTint();
    bool GroupsAllow() const;

    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> targetGraphic_;
    // What the canvas groups above said, and when: asked again only after a group or the
    // hierarchy changed.
    mutable bool groupsAllow_ = true;
    mutable uint64_t groupsAsked_ = ~uint64_t{0};
};
