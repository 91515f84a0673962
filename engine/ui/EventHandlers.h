#pragma once
// Pointer events of the UI and the small interfaces components implement to receive them. An
// event goes to the object under the pointer, or to its nearest ancestor with a component that
// handles it; every active component of that object implementing the interface is called.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class GameObject;
class Graphic;
class Canvas;

struct RaycastResult {
    Ref<GameObject> gameObject;  // empty: nothing was hit
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Vector2 screenPosition;
    int depth = 0;  // drawing order: higher is drawn later (on top)
    bool isValid() const { return gameObject.get() != nullptr; }
};

enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
    int pointerId = -1;  // mouse: -1 left, -2 right, -3 middle; touches: the finger, from 0
    PointerButton button = PointerButton::Left;
    Vector2 position;                     // screen coordinates now
    Vector2 delta;                        // movement since the last event of this pointer
    Vector2 pressPosition;                // where the press started
    Vector2 scrollDelta;                  // wheel movement (scroll events)
    RaycastResult pointerCurrentRaycast;  // what is under the pointer now
    RaycastResult pointerPressRaycast;    // what was under it at the press
    Ref<GameObject> pointerEnter;         // the object under the pointer now
    Ref<GameObject> pointerPress;         // the object that took the press (down or click handler)
    Ref<GameObject> rawPointerPress;      // the object hit at the press
    Ref<GameObject> pointerDrag;          // the object receiving drag events
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0;
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Mouse wheel over the object.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
