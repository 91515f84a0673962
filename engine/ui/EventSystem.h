#pragma once
// Turns mouse and touch input into the UI's pointer events (down, up, click, begin drag, drag,
// end drag, scroll) for the objects under the pointer, delivers key presses to listeners and
// keeps the polled input state (Input::). Events from SDL (the Display) and injected ones (tests,
// the bot) go through the same queue and are delivered in FramePhase::Input of the next frame.
// Positions are screen coordinates (pixels, origin bottom left, y up).
#include <functional>
#include <map>
#include <vector>

#include "engine/ui/EventHandlers.h"
#include "engine/ui/Input.h"

class Engine;

class EventSystem {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The event system of Engine::Current().
    static EventSystem& Current();

    // Input for the next frame. pointerId: Input::kMouseLeft/Right/Middle, or a finger (0, 1, ...).
    // delayFrames postpones an event by that many frames.
    void QueuePointerDown(Vector2 screen, int pointerId = Input::kMouseLeft, int delayFrames = 0);
    // With no press of that pointer, a mouse move only moves the mouse position.
    void QueuePointerMove(Vector2 screen, int pointerId = Input::kMouseLeft, int delayFrames = 0);
    void QueuePointerUp(Vector2 screen, int pointerId = Input::kMouseLeft, int delayFrames = 0);
    void QueueScroll(Vector2 screen, Vector2 delta, int delayFrames = 0);
    void QueueKeyDown(KeyCode key, int delayFrames = 0);
    void QueueKeyUp(KeyCode key, int delayFrames = 0);
    // Down in the next frame, up in the one after.
    void QueueKeyPress(KeyCode key);
    // Down in the next frame, up in the one after.
    void QueueClick(Vector2 screen, int pointerId = Input::kMouseLeft);
    // Down in the next frame, then `frames` frames of even moves to `to`, then up one frame later.
    void QueueDrag(Vector2 from, Vector2 to, int frames = 10, int pointerId = Input::kMouseLeft);
    bool hasQueuedInput() const { return !queue_.empty(); }
    void ClearQueue() { queue_.clear(); }

    // Every raycast-target graphic under the point, topmost first (see UISystem::Walk): those in
    // a subtree whose canvas group does not block rays, outside a rect mask or outside the
    // canvas are skipped.
    std::vector<RaycastResult> RaycastAll(Vector2 screen) const;
    // The topmost of those, or an empty result.
    RaycastResult Raycast(Vector2 screen) const;
    bool IsPointerOverGameObject(int pointerId = Input::kMouseLeft) const;

    // Key presses (down = true) and releases, in FramePhase::Input; Escape is the back key.
    int AddKeyListener(std::function<void(KeyCode key, bool down)> fn);
    void RemoveKeyListener(int id);

    // Pixels a press must move before it becomes a drag.
    float dragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float px) { dragThreshold_ = px < 0 ? 0 : px; }

    // The pointer's event data while it is known (pressed, or the mouse), else null.
    const PointerEventData* PointerData(int pointerId) const;

    // Runs the events that are due (the FramePhase::Input hook).
    void Process();

    // An event as it was delivered, after its handlers ran (the random-input player checks the
    // game after each one).
    enum class Kind { Down, Move, Up, Scroll, KeyDown, KeyUp };
    struct Delivered {
        Kind kind;
        int pointerId = 0;
        Vector2 position;
        KeyCode key = KeyCode::None;
    };
    int AddDeliveryObserver(std::function<void(const Delivered&)> fn);
    void RemoveDeliveryObserver(int id);

    // Polled state, read through Input::.
    struct PolledState {
        bool keys[static_cast<int>(KeyCode::Count)] = {};
        bool keysDown[static_cast<int>(KeyCode::Count)] = {};
        bool keysUp[static_cast<int>(KeyCode::Count)] = {};
        bool mouse[3] = {}, mouseDown[3] = {}, mouseUp[3] = {};
        Vector2 mousePosition;
        Vector2 scrollDelta;
        std::vector<Touch> touches;
        bool anyPointerDown = false;
    };
    const PolledState& polled() const { return polled_; }

private:
    struct Queued {
        Kind kind;
        int64_t tick;
        int pointerId = 0;
        Vector2 position;
        Vector2 delta;
        KeyCode key = KeyCode::None;
    };
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };

    void Enqueue(Queued q, int delayFrames);
    void BeginFrameState();
    void Down(Vector2 pos, int id);
    void Move(Vector2 pos, int id);
    void Up(Vector2 pos, int id);
    void Scroll(Vector2 pos, Vector2 delta);
    void Key(KeyCode key, bool down);
    void UpdatePolledPointer(int id, Vector2 pos, Vector2 delta, int what);

    Engine& engine_;
    int hook_ = 0;
    int64_t tick_ = 0;
    std::vector<Queued> queue_;
    std::map<int, Pointer> pointers_;
    std::vector<std::pair<int, std::function<void(KeyCode, bool)>>> keyListeners_;
    std::vector<std::pair<int, std::function<void(const Delivered&)>>> deliveryObservers_;
    int nextListenerId_ = 1;
    float dragThreshold_ = 6;
    PolledState polled_;
};
