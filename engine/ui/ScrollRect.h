#pragma once
// Scrolls a content child inside a viewport by dragging (and by the mouse wheel), vertically by
// default, kept within bounds, with optional inertia after the release. The viewport (this
// object unless set) normally carries a RectMask; the content is usually anchored to its top
// and sized by a layout group that fits its contents.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;  // null: this object
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    float scrollSensitivity = 60;     // canvas units per wheel step

    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    // 1 shows the top of the content, 0 its bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    // 0 shows the left edge, 1 the right one.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnDisable() override;
    void OnLateFrame() override;

  private:
    RectTransform* contentRect() const;
    RectTransform& viewRect() const;
    // Content and view rectangles in the viewport's space; content grown to the view's size
    // along an axis where it is smaller (placed by its pivot).
    bool Bounds(Rect& contentBounds, Rect& viewBounds) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float v);
    // How far the content must move (viewport space) to be back within bounds.
    Vector2 CalculateOffset(Vector2 delta) const;
    // Moves the content by a viewport-space amount.
    void MoveContent(Vector2 viewDelta);
    void SetContentAnchoredPosition(Vector2 p);
    float ViewToContentScale(int axis) const;

    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPos_;
    Vector2 velocity_;
    Vector2 prevPosition_;
    bool havePrev_ = false;
};
