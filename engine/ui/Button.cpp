/*
 * Follows left presses, tints the target graphic to match and runs the click calls. The handlers
 * change pressed_ or interactable_ and then call ApplyTint, which works out the colour afresh from
 * the whole state.
 */
#include "engine/ui/Button.h"

#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

void Button::SetInteractable(bool v) {
    interactable_ = v;
    // Forgets a press in progress, so the button does not come back looking pressed when it is
    // made interactable again.
    if (!v) pressed_ = false;
    ApplyTint();
}

bool Button::IsInteractable() const {
    return interactable_ && enabled() && GroupsAllow();
}

bool Button::GroupsAllow() const {
    const uint64_t now = CanvasGroup::InteractionVersion();
    // Walks the groups only when the version has moved since the last answer. groupsAsked_ starts
    // with all bits set, so the first call asks.
    if (groupsAsked_ != now) {
        groupsAllow_ = CanvasGroup::AllowsInteraction(gameObject());
        groupsAsked_ = now;
    }
    return groupsAllow_;
}

void Button::SetTargetGraphic(Graphic* g) {
    // Clears this button's tint from the graphic it lets go of, which would otherwise stay in its
    // last state colour.
    if (Graphic* old = targetGraphic_.get(); old && old != g) old->SetTint(Color::white());
    targetGraphic_ = g;
    ApplyTint();
}

void Button::OnCreate() {
    if (!targetGraphic_.get()) targetGraphic_ = GetComponent<Graphic>();
}

void Button::OnEnable() {
    ApplyTint();
}

void Button::OnDisable() {
    pressed_ = false;
    // Sets the colour directly because ApplyTint would choose disabledColor for a component that
    // is not enabled.
    if (Graphic* g = targetGraphic_.get()) g->SetTint(normalColor);
}

// Canvas groups above can change at any time; the tint follows them once per frame (what they
// allow is looked up again only when one of them or the hierarchy changed).
void Button::OnLateFrame() {
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic_.get();
    if (!g) return;
    if (!IsInteractable())
        g->SetTint(disabledColor);
    else if (pressed_)
        g->SetTint(pressedColor);
    else
        g->SetTint(normalColor);
}

void Button::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData& e) {
    // Does not ask IsInteractable, so a press is released even if a group has blocked the button
    // since.
    if (e.button != PointerButton::Left) return;
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    Ref<Button> self = this;
    // Loops over a copy, since a call may change onClickCalls or destroy the button that holds it.
    for (const PersistentCall& call : std::vector<PersistentCall>(onClickCalls)) {
        call.Invoke(gameObject());
        if (!self) return;  // a call may take the button away
    }
    onClick.Invoke();
}

void Button::BindFields(FieldBinder& b) {
    b.Field("interactable", interactable_);
    b.Field("targetGraphic", targetGraphic_);
    b.Field("normalColor", normalColor);
    b.Field("pressedColor", pressedColor);
    b.Field("disabledColor", disabledColor);
    b.Field("onClick", onClickCalls);
}
