/*
 * Turns button clicks into carousel steps: OnCreate adds a listener to each button that is set,
 * and both listeners end in Step, which picks the view's operation for the direction.
 */
#include "ui/framework/EnhanceScrollViewButtons.h"

#include "engine/core/FieldBinder.h"
#include "engine/ui/Button.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/VEnhanceScrollView.h"

void EnhanceScrollViewButtons::BindFields(FieldBinder& b) {
    b.Field("verticalView", verticalView);
    b.Field("horizontalView", horizontalView);
    b.Field("nextButton", nextButton);
    b.Field("previousButton", previousButton);
}

void EnhanceScrollViewButtons::OnCreate() {
    // The listeners capture a Ref and test it at each click, so a click does nothing once the Ref
    // is empty.
    Ref<EnhanceScrollViewButtons> self = this;
    if (Button* next = nextButton.get())
        next->onClick.AddListener([self] {
            if (self) self->Step(true);
        });
    if (Button* previous = previousButton.get())
        previous->onClick.AddListener([self] {
            if (self) self->Step(false);
        });
}

void EnhanceScrollViewButtons::Step(bool next) {
    // The views are tested separately: with both set, one click steps both.
    if (VEnhanceScrollView* v = verticalView.get()) next ? v->OnBtnUpClick() : v->OnBtnDownClick();
    if (EnhanceScrollView* h = horizontalView.get()) next ? h->OnBtnRightClick() : h->OnBtnLeftClick();
}
