#pragma once
// How drags reach a carousel. The world-input path: the drag controller (added by the carousel)
// follows the first touch, picks the object under it by a ray cast and tells that object's drag
// view (VDragEnhanceView / DragEnhanceView) about the movement and the end. The UI path: a
// VUDragEnhanceView / UDragEnhanceView on a UI object takes the event system's drag events.
//
// Our engine has no cameras or physics: the controller's "camera" is the UI canvas the objects
// are drawn by (its viewport is the canvas's area on the screen), a ray cast is the event
// system's ray cast at that point, and the layer "UI" is that canvas (see EnhanceLayers). The
// controller sends the messages "OnEnhanceViewDrag" (argument: the Vector2 delta) and
// "OnEnhaneViewDragEnd" by name (engine/core/Messages.h); the drag views answer them.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Messages.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "ui/framework/EnhanceScrollViewTypes.h"

class Canvas;

template <class Axis>
class BasicDragEnhanceView : public Component, public IMessageReceiver {
  public:
    using View = typename Axis::View;

    void SetScrollView(View* view) { enhanceScrollView = view; }
    // "OnEnhanceViewDrag": the drag moved by delta (screen pixels).
    void OnEnhanceViewDrag(Vector2 delta);
    // "OnEnhaneViewDragEnd": the drag ended.
    void OnEnhaneViewDragEnd();
    void OnMessage(std::string_view name, const std::any& argument) override;
    void BindFields(FieldBinder& b) override;

    Ref<View> enhanceScrollView;

  protected:
    BasicDragEnhanceView() = default;
};

template <class Axis>
class BasicUDragEnhanceView : public Component, public IDragHandler, public IEndDragHandler {
  public:
    using View = typename Axis::View;

    void SetScrollView(View* view) { enhanceScrollView = view; }
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void BindFields(FieldBinder& b) override;

    Ref<View> enhanceScrollView;

  protected:
    BasicUDragEnhanceView() = default;
};

template <class Axis>
class BasicEnhanceScrollViewDragController : public Component {
  public:
    using DragView = typename Axis::DragView;

    Vector2 lastPosition{0, 0};    // the touch's last position
    Vector2 cachedPosition{0, 0};  // where the touch began
    Ref<GameObject> dragTarget;
    Ref<Canvas> targetCamera;
    int rayCastMask = 0;
    bool dragStart = false;

    void SetTargetCameraAndMask(Canvas* camera, int mask);
    // The first object under the screen point that carries a drag view, among the objects of the
    // camera's canvas when the mask holds the layer "UI"; null outside the camera's viewport.
    GameObject* RayCast(Canvas* camera, Vector2 screenPoint) const;

  protected:
    BasicEnhanceScrollViewDragController() = default;
    void OnFrame() override;
};
