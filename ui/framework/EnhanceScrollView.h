#pragma once
// The horizontal carousel and its companions: the vertical ones (VEnhanceScrollView.h) laid out
// along x at a fixed y, with cellWidth, yFixedPositionValue, curHorizontalValue and the buttons
// OnBtnRightClick (+1) and OnBtnLeftClick (-1).
#include "ui/framework/BasicEnhanceDragViews.h"
#include "ui/framework/BasicEnhanceItem.h"
#include "ui/framework/BasicEnhanceScrollView.h"

extern template class BasicEnhanceItem<HorizontalEnhance>;
class EnhanceItem : public BasicEnhanceItem<HorizontalEnhance> {};

extern template class BasicMyUIEnhanceItem<HorizontalEnhance>;
class MyUIEnhanceItem : public BasicMyUIEnhanceItem<HorizontalEnhance> {};

extern template class BasicDragEnhanceView<HorizontalEnhance>;
class DragEnhanceView : public BasicDragEnhanceView<HorizontalEnhance> {};

extern template class BasicUDragEnhanceView<HorizontalEnhance>;
class UDragEnhanceView : public BasicUDragEnhanceView<HorizontalEnhance> {};

extern template class BasicEnhanceScrollViewDragController<HorizontalEnhance>;
class EnhanceScrollViewDragController : public BasicEnhanceScrollViewDragController<HorizontalEnhance> {};

extern template class BasicEnhanceScrollView<HorizontalEnhance>;
class EnhanceScrollView : public BasicEnhanceScrollView<HorizontalEnhance> {
  public:
    void SetHorizontalTargetItemIndex(EnhanceItem* selectItem) { SetTargetItemIndex(selectItem); }
    void OnBtnRightClick() { StepCenterItem(1); }
    void OnBtnLeftClick() { StepCenterItem(-1); }
};
