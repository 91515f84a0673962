/*
 * Places a carousel item from the values its carousel computes, and turns a click into a request
 * to centre it. UpdateScrollViewItems sets position, depth and scale in one go, with depth left to
 * a virtual step that the UI item fills with its sibling order. Clicks run from the button's
 * listener through OnClickEnhanceItem to the carousel's SetTargetItemIndex.
 */
#include "ui/framework/BasicEnhanceItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/VEnhanceScrollView.h"

template <class Axis>
void BasicEnhanceItem<Axis>::OnCreate() {
    // The transform is taken before OnAwake so that overrides can already use mTrs.
    mTrs = &transform();
    OnAwake();
}

template <class Axis>
void BasicEnhanceItem<Axis>::OnClickEnhanceItem() {
    if (auto* view = Axis::View::GetInstance())
        if (auto* self = dynamic_cast<typename Axis::Item*>(this)) view->SetTargetItemIndex(self);
}

template <class Axis>
void BasicEnhanceItem<Axis>::SetItemDepth(float, int, float) {}

template <class Axis>
void BasicEnhanceItem<Axis>::SetSelectState(bool) {}

template <class Axis>
void BasicEnhanceItem<Axis>::UpdateScrollViewItems(float value, float depthCurveValue, int depthFactor,
                                                   float itemCount, float fixedValue, float scaleValue) {
    // Items can be laid out before they were first active.
    RectTransform& t = mTrs ? *mTrs : transform();
    t.SetLocalPosition(Axis::Place(value, fixedValue));
    SetItemDepth(depthCurveValue, depthFactor, itemCount);
    t.SetLocalScale({scaleValue, scaleValue, 1});
}

template <class Axis>
void BasicMyUIEnhanceItem<Axis>::BindFields(FieldBinder& b) {
    b.Field("uButton", uButton);
    b.Field("rawImage", rawImage);
}

template <class Axis>
void BasicMyUIEnhanceItem<Axis>::OnStart() {
    if (!uButton) uButton = this->template GetComponent<Button>();
    if (Button* button = uButton.get()) {
        // The listener holds a Ref, not a bare this, so a click after the item is gone does
        // nothing.
        Ref<BasicMyUIEnhanceItem> self = this;
        button->onClick.AddListener([self] {
            if (self) self->OnClickEnhanceItem();
        });
    }
}

template <class Axis>
void BasicMyUIEnhanceItem<Axis>::SetItemDepth(float depthCurveValue, int, float itemCount) {
    // The cast truncates: depth 0.5 among five items gives 2.5 and so index 2.
    this->gameObject()->SetSiblingIndex(static_cast<int>(depthCurveValue * itemCount));
}

template class BasicEnhanceItem<VerticalEnhance>;
template class BasicEnhanceItem<HorizontalEnhance>;
template class BasicMyUIEnhanceItem<VerticalEnhance>;
template class BasicMyUIEnhanceItem<HorizontalEnhance>;
