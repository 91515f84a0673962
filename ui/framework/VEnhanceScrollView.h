#pragma once
// The vertical carousel and its companions: items laid out along y at a fixed x. Place a
// VEnhanceScrollView in a panel template with its items (VMyUIEnhanceItem for UI items) and its
// curves; drags come through a VUDragEnhanceView (UI events) or, in world-input mode, through the
// drag controller and a VDragEnhanceView on each item. A panel connects its own buttons to
// OnBtnUpClick / OnBtnDownClick.
#include "ui/framework/BasicEnhanceDragViews.h"
#include "ui/framework/BasicEnhanceItem.h"
#include "ui/framework/BasicEnhanceScrollView.h"

extern template class BasicEnhanceItem<VerticalEnhance>;
class VEnhanceItem : public BasicEnhanceItem<VerticalEnhance> {};

extern template class BasicMyUIEnhanceItem<VerticalEnhance>;
class VMyUIEnhanceItem : public BasicMyUIEnhanceItem<VerticalEnhance> {};

extern template class BasicDragEnhanceView<VerticalEnhance>;
class VDragEnhanceView : public BasicDragEnhanceView<VerticalEnhance> {};

extern template class BasicUDragEnhanceView<VerticalEnhance>;
class VUDragEnhanceView : public BasicUDragEnhanceView<VerticalEnhance> {};

extern template class BasicEnhanceScrollViewDragController<VerticalEnhance>;
class VEnhanceScrollViewDragController : public BasicEnhanceScrollViewDragController<VerticalEnhance> {};

extern template class BasicEnhanceScrollView<VerticalEnhance>;
class VEnhanceScrollView : public BasicEnhanceScrollView<VerticalEnhance> {
  public:
    // Glides so that the item reaches the centre; nothing while gliding or for the centre item.
    void SetVerticalTargetItemIndex(VEnhanceItem* selectItem) { SetTargetItemIndex(selectItem); }
    // The item after the centre item (the last wraps to the first).
    void OnBtnUpClick() { StepCenterItem(1); }
    // The item before the centre item (the first wraps to the last).
    void OnBtnDownClick() { StepCenterItem(-1); }
};
