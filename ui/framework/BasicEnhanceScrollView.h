#pragma once
// A carousel (VEnhanceScrollView / EnhanceScrollView): a fixed set of items placed along curves
// by one scroll value. Item k sits at curve position value + its offset; the position, scale and
// depth curves are read there (they repeat with period 1 when their wrap mode is Loop), so the
// item at curve position 0.5 is the centre. Clicks, the step buttons and the end of a drag glide
// the value in lerpDuration seconds so that the chosen item reaches the centre; during a drag the
// items follow the finger. A new target is refused while a glide runs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/AnimationCurve.h"
#include "framework/Action.h"
#include "framework/EasyEvent.h"
#include "ui/framework/EnhanceScrollViewTypes.h"

class Canvas;

template <class Axis>
class BasicEnhanceScrollView : public Component, public Axis::Fields {
  public:
    using View = typename Axis::View;
    using Item = typename Axis::Item;
    using UIItem = typename Axis::UIItem;
    using DragController = typename Axis::DragController;
    using InputSystemType = EnhanceInputSystemType;

    InputSystemType inputType = InputSystemType::WorldInput;
    AnimationCurve scaleCurve;
    AnimationCurve positionCurve;
    AnimationCurve depthCurve{{{0, 0}, {0.5f, 1}, {1, 0}}, AnimationCurve::WrapMode::Loop};
    int startCenterIndex = 0;
    float lerpDuration = 0.2f;
    bool enableLerpTween = true;
    Ref<Item> curCenterItem;
    Ref<Canvas> sourceCamera;  // the canvas world-input drags are picked through
    Ref<GameObject> isselect;  // marker shown at the centre item while idle
    int dir = 0;               // 1 when the scroll value last grew or stayed, 0 when it shrank
    std::vector<Ref<Item>> listEnhanceItems;
    float factor = 0.001f;  // scroll value per pixel of drag

    // The carousel created last.
    static View* GetInstance();
    // Raised on every change of the scroll value.
    static void AddOnDirChange(const Action<>& listener);
    static void RemoveOnDirChange(const Action<>& listener);

    // Drags from the world-input controller on or off (UI drags need no switch).
    void EnableDrag(bool enabled);
    void DisableLerpTween() { enableLerpTween = false; }
    // Lays the items out for the scroll value.
    void UpdateEnhanceScrollView(float fValue);
    // Enables or disables every item's button.
    void SetButtonAct(bool open);
    // Orders items by their local position along the axis (-1, 0, 1).
    static int SortPosition(const Item* a, const Item* b);
    // The drag moved by delta (screen pixels): the scroll value follows at once.
    void OnDragEnhanceViewMove(Vector2 delta);
    // The drag ended: glide to the item nearest the centre.
    void OnDragEnhanceViewEnd();
    // The index of the first item named like the centre item, or -1.
    int GetSelectid() const;

    void BindFields(FieldBinder& b) override;

  protected:
    template <class>
    friend class BasicEnhanceItem;
    BasicEnhanceScrollView() = default;

    // SetVerticalTargetItemIndex / SetHorizontalTargetItemIndex.
    void SetTargetItemIndex(Item* selectItem);
    // The step buttons: the item after (+1) or before (-1) the centre item, wrapping around.
    void StepCenterItem(int step);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

  private:
    void LerpTweenToTarget(float originValue, float targetValue, bool needTween);
    void TweenViewToTarget();
    void OnTweenOver();
    View* Self();
    float GetScaleValue(float sliderValue, float added) const;
    // GetYPosValue / GetXPosValue: the position along the axis.
    float GetPosValue(float sliderValue, float added);
    int GetMoveCurveFactorCount(Item* preCenter, Item* newCenter);
    void SortEnhanceItem();
    void SetSelectFlag(bool open);

    float mCurrentDuration = 0;
    int mCenterIndex = 0;
    Ref<Item> preCenterItem;
    bool canChangeItem = true;
    float dFactor = 0.2f;
    int depthFactor = 5;
    Ref<DragController> dragController;
    std::vector<Ref<Item>> listSortedItems;

    static Ref<View> instance;
    static EasyEvent<> OnDirChange;
};
