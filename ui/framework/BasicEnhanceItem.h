#pragma once
// An item of a carousel (VEnhanceItem / EnhanceItem): its place in the carousel's fixed order,
// its place in the order by position, and its offset on the layout curve. Derived items override
// the virtual steps; in this base only the click does something (it targets the item on the
// carousel created last). The carousel sets the offsets when it starts.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/framework/EnhanceScrollViewTypes.h"

class Button;
class Image;
class RectTransform;

template <class Axis>
class BasicEnhanceItem : public Component {
  public:
    int CurveOffSetIndex() const { return curveOffSetIndex; }
    void SetCurveOffSetIndex(int v) { curveOffSetIndex = v; }
    int RealIndex() const { return curRealIndex; }
    void SetRealIndex(int v) { curRealIndex = v; }
    float CenterOffSet() const { return dCurveCenterOffset; }
    void SetCenterOffSet(float v) { dCurveCenterOffset = v; }

    // Moves this item into the centre of the carousel created last.
    virtual void OnClickEnhanceItem();
    // Called at creation (after the item took its transform).
    virtual void OnAwake() {}
    // Drawing depth for the curve's depth value; nothing in the base.
    virtual void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount);
    // The item became (or stopped being) the centre; nothing in the base.
    virtual void SetSelectState(bool isCenter);

    // Places the item at `value` along the axis and `fixedValue` across it (z = 1), sets its depth
    // and its scale (scaleValue, scaleValue, 1).
    void UpdateScrollViewItems(float value, float depthCurveValue, int depthFactor, float itemCount,
                               float fixedValue, float scaleValue);

  protected:
    BasicEnhanceItem() = default;
    void OnCreate() final;
    // When first active; derived items override it for their own start.
    void OnStart() override {}

    int curveOffSetIndex = 0;
    int curRealIndex = 0;
    float dCurveCenterOffset = 0;
    RectTransform* mTrs = nullptr;
};

// An item shown by the UI (VMyUIEnhanceItem / MyUIEnhanceItem): its button targets it, and it is
// drawn above the siblings nearer the edge.
template <class Axis>
class BasicMyUIEnhanceItem : public Axis::Item {
  public:
    Ref<Button> uButton;  // the button on the item's own object when the template names none
    Ref<Image> rawImage;

    // Drawing order among the siblings: (int)(depth x item count).
    void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount) override;
    void BindFields(FieldBinder& b) override;

  protected:
    void OnStart() override;
};
