/*
 * Carries drags to a carousel along two routes that end in the same two calls,
 * OnDragEnhanceViewMove for movement and OnDragEnhanceViewEnd at the end. On the polled route the
 * controller reads touch 0 in OnFrame, ray casts once when it begins and then sends messages by
 * name to the object it found. On the event route the drag handlers call the carousel directly.
 * The views hold the carousel through a Ref and drop the input when it is empty.
 */
#include "ui/framework/BasicEnhanceDragViews.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/VEnhanceScrollView.h"

template <class Axis>
void BasicDragEnhanceView<Axis>::OnEnhanceViewDrag(Vector2 delta) {
    if (auto* view = enhanceScrollView.get()) view->OnDragEnhanceViewMove(delta);
}

template <class Axis>
void BasicDragEnhanceView<Axis>::OnEnhaneViewDragEnd() {
    if (auto* view = enhanceScrollView.get()) view->OnDragEnhanceViewEnd();
}

// The two strings must stay equal to those the controller sends in OnFrame. An argument that is
// not a Vector2 makes any_cast return null, and the move is ignored.
template <class Axis>
void BasicDragEnhanceView<Axis>::OnMessage(std::string_view name, const std::any& argument) {
    if (name == "OnEnhanceViewDrag") {
        if (const auto* delta = std::any_cast<Vector2>(&argument)) OnEnhanceViewDrag(*delta);
    } else if (name == "OnEnhaneViewDragEnd") {
        OnEnhaneViewDragEnd();
    }
}

template <class Axis>
void BasicDragEnhanceView<Axis>::BindFields(FieldBinder& b) {
    b.Field("enhanceScrollView", enhanceScrollView);
}

template <class Axis>
void BasicUDragEnhanceView<Axis>::OnDrag(PointerEventData& e) {
    if (auto* view = enhanceScrollView.get()) view->OnDragEnhanceViewMove(e.delta);
}

template <class Axis>
void BasicUDragEnhanceView<Axis>::OnEndDrag(PointerEventData&) {
    if (auto* view = enhanceScrollView.get()) view->OnDragEnhanceViewEnd();
}

template <class Axis>
void BasicUDragEnhanceView<Axis>::BindFields(FieldBinder& b) {
    b.Field("enhanceScrollView", enhanceScrollView);
}

template <class Axis>
void BasicEnhanceScrollViewDragController<Axis>::SetTargetCameraAndMask(Canvas* camera, int mask) {
    targetCamera = camera;
    rayCastMask = mask;
}

template <class Axis>
GameObject* BasicEnhanceScrollViewDragController<Axis>::RayCast(Canvas* camera, Vector2 screenPoint) const {
    if (!camera || !camera->pixelRect().Contains(screenPoint)) return nullptr;
    // Tests the single bit of the UI layer, so a mask left at 0 finds nothing.
    if (!(rayCastMask & (1 << EnhanceLayers::UI))) return nullptr;
    const Canvas* seenBy = camera->rootCanvas();
    for (const RaycastResult& hit : EventSystem::Current().RaycastAll(screenPoint)) {
        GameObject* go = hit.gameObject.get();
        const Canvas* canvas = hit.canvas.get();
        // Comparing root canvases lets hits on canvases nested under the same root count too.
        if (!go || !canvas || canvas->rootCanvas() != seenBy) continue;
        // A hit without the drag view is passed over, so a graphic in front does not end the
        // search.
        if (go->GetComponent<DragView>()) return go;
    }
    return nullptr;
}

template <class Axis>
void BasicEnhanceScrollViewDragController<Axis>::OnFrame() {
    Canvas* camera = targetCamera.get();
    if (!camera || Input::touchCount() == 0) return;
    Touch touch = Input::GetTouch(0);
    switch (touch.phase) {
        case TouchPhase::Began:
            dragTarget = RayCast(camera, touch.position);
            dragStart = false;
            cachedPosition = touch.position;
            break;
        case TouchPhase::Moved:
            if (!dragTarget) break;
            // Only real movement starts the drag, so a plain tap sends no end message and causes
            // no glide here.
            if (!dragStart && touch.deltaPosition.sqrMagnitude() > 0) dragStart = true;
            if (dragStart) SendMessage(dragTarget.get(), "OnEnhanceViewDrag", touch.deltaPosition);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (dragStart) SendMessage(dragTarget.get(), "OnEnhaneViewDragEnd");
            dragTarget.Reset();
            dragStart = false;
            break;
        case TouchPhase::Stationary:
            break;
    }
    lastPosition = touch.position;
}

// The member bodies live in this source file, so each axis is instantiated here for other sources
// to link against.
template class BasicDragEnhanceView<VerticalEnhance>;
template class BasicDragEnhanceView<HorizontalEnhance>;
template class BasicUDragEnhanceView<VerticalEnhance>;
template class BasicUDragEnhanceView<HorizontalEnhance>;
template class BasicEnhanceScrollViewDragController<VerticalEnhance>;
template class BasicEnhanceScrollViewDragController<HorizontalEnhance>;
