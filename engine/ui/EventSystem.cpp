/*
 * Holds input events in a queue ordered by frame number and, once a frame, turns the due ones into
 * calls on UI objects and key listeners. Queueing only adds entries; Process() first clears the
 * polled state that lasts a single frame, then runs the due events in order. The pointer methods
 * cast rays into the UI and keep each pointer's data between events, so the press decides which
 * object can later receive the drag, the release and the click. The Input:: functions at the end
 * only read the polled state that this work leaves behind.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/EventDispatch.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace {

// Compared in Down between the times of two presses, so how long the first press was held counts
// too.
constexpr float kDoubleClickTime = 0.3f;

// Ids other than the right and middle mouse buttons, fingers included, count as the left button.
PointerButton ButtonOf(int pointerId) {
    if (pointerId == Input::kMouseRight) return PointerButton::Right;
    if (pointerId == Input::kMouseMiddle) return PointerButton::Middle;
    return PointerButton::Left;
}

// Index into the polled mouse arrays: -1 gives 0, -2 gives 1 and -3 gives 2. Fingers and ids below
// -3 give -1, which callers must check before indexing.
int MouseIndex(int pointerId) {
    return pointerId < 0 && pointerId >= -3 ? -pointerId - 1 : -1;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(FramePhase::Input, [this] { Process(); });
}

EventSystem::~EventSystem() = default;  // the engine (and its hooks) goes with it

EventSystem& EventSystem::Current() {
    Engine* e = Engine::Current();
    assert(e && "no Engine exists");
    return e->Service<EventSystem>();
}

// tick_ is the number the next Process() will handle, so a delay of 0 (or a negative one) means
// that call. With tick_ at 5, a delay of 2 stores tick 7. upper_bound finds the place after
// entries of the same tick, which keeps a down queued before an up in that order.
void EventSystem::Enqueue(Queued q, int delayFrames) {
    q.tick = tick_ + std::max(0, delayFrames);
    // Keep the queue ordered by tick, and by queueing order within a tick.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), q.tick,
                               [](int64_t t, const Queued& e) { return t < e.tick; });
    queue_.insert(at, q);
}

void EventSystem::QueuePointerDown(Vector2 screen, int pointerId, int delayFrames) {
    Enqueue({Kind::Down, 0, pointerId, screen, {}, KeyCode::None}, delayFrames);
}
void EventSystem::QueuePointerMove(Vector2 screen, int pointerId, int delayFrames) {
    Enqueue({Kind::Move, 0, pointerId, screen, {}, KeyCode::None}, delayFrames);
}
void EventSystem::QueuePointerUp(Vector2 screen, int pointerId, int delayFrames) {
    Enqueue({Kind::Up, 0, pointerId, screen, {}, KeyCode::None}, delayFrames);
}
void EventSystem::QueueScroll(Vector2 screen, Vector2 delta, int delayFrames) {
    Enqueue({Kind::Scroll, 0, Input::kMouseLeft, screen, delta, KeyCode::None}, delayFrames);
}
void EventSystem::QueueKeyDown(KeyCode key, int delayFrames) {
    Enqueue({Kind::KeyDown, 0, 0, {}, {}, key}, delayFrames);
}
void EventSystem::QueueKeyUp(KeyCode key, int delayFrames) {
    Enqueue({Kind::KeyUp, 0, 0, {}, {}, key}, delayFrames);
}

// The frame between the two lets polling code see the key as held.
void EventSystem::QueueKeyPress(KeyCode key) {
    QueueKeyDown(key, 0);
    QueueKeyUp(key, 1);
}

void EventSystem::QueueClick(Vector2 screen, int pointerId) {
    QueuePointerDown(screen, pointerId, 0);
    QueuePointerUp(screen, pointerId, 1);
}

// At least one move is made, which also keeps the division below from dividing by zero. From x = 0
// to x = 100 in 4 frames, the moves go to 25, 50, 75 and 100 with delays 1 to 4, and the release
// has delay 5.
void EventSystem::QueueDrag(Vector2 from, Vector2 to, int frames, int pointerId) {
    frames = std::max(1, frames);
    QueuePointerDown(from, pointerId, 0);
    for (int i = 1; i <= frames; ++i)
        QueuePointerMove(Vector2::Lerp(from, to, static_cast<float>(i) / frames), pointerId, i);
    QueuePointerUp(to, pointerId, frames + 1);
}

int EventSystem::AddKeyListener(std::function<void(KeyCode, bool)> fn) {
    int id = nextListenerId_++;
    keyListeners_.emplace_back(id, std::move(fn));
    return id;
}

// Only empties the entry, because Key() may be walking the list by index when a listener removes
// itself. Process() erases empty entries after its batch.
void EventSystem::RemoveKeyListener(int id) {
    for (auto& [i, fn] : keyListeners_)
        if (i == id) fn = nullptr;
}

int EventSystem::AddDeliveryObserver(std::function<void(const Delivered&)> fn) {
    int id = nextListenerId_++;
    deliveryObservers_.emplace_back(id, std::move(fn));
    return id;
}

void EventSystem::RemoveDeliveryObserver(int id) {
    for (auto& [i, fn] : deliveryObservers_)
        if (i == id) fn = nullptr;
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

// Walk visits graphics in drawing order, and the count rises before any test, so depth is the
// place among all visited graphics, not just among the hits. If the second and fifth graphics are
// hit, the result holds depths 5 and 2.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
    std::vector<RaycastResult> hits;
    int order = 0;
    UISystem::Current().Walk([&](const DrawnGraphic& d) {
        ++order;
        Graphic* g = d.graphic;
        if (!g->raycastTarget() || !d.blocksRaycasts) return;
        if (!d.clip.Contains(screen) || !d.screenRect.Contains(screen)) return;
        if (!g->IsRaycastLocationValid(screen)) return;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.graphic = g;
        r.canvas = d.canvas;
        r.screenPosition = screen;
        r.depth = order;
        hits.push_back(std::move(r));
    });
    // Hits were collected from the bottom up; callers expect the topmost first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

RaycastResult EventSystem::Raycast(Vector2 screen) const {
    auto hits = RaycastAll(screen);
    if (hits.empty()) {
        RaycastResult none;
        none.screenPosition = screen;
        return none;
    }
    return hits.front();
}

// Casts afresh at the stored position, since a hovering mouse has its position updated but not its
// stored ray cast. A mouse button without data falls back to the polled mouse position; a finger
// without data gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    if (const PointerEventData* d = PointerData(pointerId)) return Raycast(d->position).isValid();
    if (pointerId < 0) return Raycast(polled_.mousePosition).isValid();
    return false;
}

// Clears what lasts one frame and keeps what is held (keys, mouse, mousePosition). A touch that
// ended stays listed with phase Ended until this runs again, so pollers get one frame to see it.
// It must run before the batch, or the new presses would be wiped.
void EventSystem::BeginFrameState() {
    PolledState& p = polled_;
    std::fill(std::begin(p.keysDown), std::end(p.keysDown), false);
    std::fill(std::begin(p.keysUp), std::end(p.keysUp), false);
    std::fill(std::begin(p.mouseDown), std::end(p.mouseDown), false);
    std::fill(std::begin(p.mouseUp), std::end(p.mouseUp), false);
    p.scrollDelta = {};
    p.anyPointerDown = false;
    std::erase_if(p.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : p.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

// what: 0 down, 1 move, 2 up.
void EventSystem::UpdatePolledPointer(int id, Vector2 pos, Vector2 delta, int what) {
    PolledState& p = polled_;
    int mouse = MouseIndex(id);
    if (mouse >= 0) {
        p.mousePosition = pos;
        if (what == 0) {
            p.mouse[mouse] = true;
            p.mouseDown[mouse] = true;
            p.anyPointerDown = true;
        } else if (what == 2) {
            p.mouse[mouse] = false;
            p.mouseUp[mouse] = true;
        }
        return;
    }
    if (id < 0) return;
    auto it =
        std::find_if(p.touches.begin(), p.touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    if (what == 0) {
        // A finger that lifts and lands again within one frame reuses its entry, so a finger id is
        // not listed twice.
        if (it == p.touches.end())
            it = p.touches.insert(p.touches.end(), Touch{id, pos, {}, TouchPhase::Began});
        it->position = pos;
        it->phase = TouchPhase::Began;
        p.anyPointerDown = true;
        return;
    }
    if (it == p.touches.end()) return;
    it->position = pos;
    // Several moves in one frame add up: deltas of 3 and 4 pixels along x are polled as 7. A touch
    // that began in this frame keeps phase Began while moving, so its start is not hidden, but a
    // release does replace it with Ended.
    it->deltaPosition += delta;
    if (what == 2)
        it->phase = TouchPhase::Ended;
    else if (it->phase != TouchPhase::Began)
        it->phase = TouchPhase::Moved;
}

void EventSystem::Process() {
    BeginFrameState();
    // The counter advances before handlers run, so an event they queue without delay gets the next
    // frame's tick.
    int64_t now = tick_++;
    // Events queued while these run (by handlers) wait for the next frame.
    std::size_t due = 0;
    while (due < queue_.size() && queue_[due].tick <= now) ++due;
    // The due events are copied out and erased first, because handlers may insert into queue_ or
    // clear it while the loop runs.
    std::vector<Queued> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
    for (const Queued& q : batch) {
        switch (q.kind) {
            case Kind::Down:
                Down(q.position, q.pointerId);
                break;
            case Kind::Move:
                Move(q.position, q.pointerId);
                break;
            case Kind::Up:
                Up(q.position, q.pointerId);
                break;
            case Kind::Scroll:
                Scroll(q.position, q.delta);
                break;
            case Kind::KeyDown:
                Key(q.key, true);
                break;
            case Kind::KeyUp:
                Key(q.key, false);
                break;
        }
        if (!deliveryObservers_.empty()) {
            Delivered d{q.kind, q.pointerId, q.position, q.key};
            for (std::size_t i = 0; i < deliveryObservers_.size(); ++i)
                if (auto fn = deliveryObservers_[i].second) fn(d);
        }
    }
    std::erase_if(keyListeners_, [](auto& l) { return !l.second; });
    std::erase_if(deliveryObservers_, [](auto& l) { return !l.second; });
}

// Starts a press: records what was hit, calls the down handler, then settles who gets the click
// and the drag. The polled state is updated before the handlers, so they already read the button
// as down.
void EventSystem::Down(Vector2 pos, int id) {
    auto& ptr = pointers_[id];
    if (ptr.pressed) Up(ptr.data.position, id);  // a press without its release: end it first
    UpdatePolledPointer(id, pos, {}, 0);

    PointerEventData& d = ptr.data;
    // Saved before the data is reset, since the double click test below needs the previous press.
    // The object hit stands in when no handler took that press.
    Ref<GameObject> lastPress = d.pointerPress.get() ? d.pointerPress : Ref<GameObject>(d.rawPointerPress);
    int lastClickCount = d.clickCount;
    float lastClickTime = d.clickTime;
    d = PointerEventData{};
    d.pointerId = id;
    d.button = ButtonOf(id);
    d.position = pos;
    d.pressPosition = pos;
    d.pointerCurrentRaycast = Raycast(pos);
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.pointerEnter = d.pointerCurrentRaycast.gameObject;
    d.eligibleForClick = true;
    ptr.pressed = true;

    GameObject* hit = d.pointerCurrentRaycast.gameObject.get();
    d.rawPointerPress = hit;
    GameObject* press = EventDispatch::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles only clicks still takes the press, otherwise Up would have nothing to
    // match its click against.
    if (!press) press = EventDispatch::GetEventHandler<IPointerClickHandler>(hit);
    float t = engine_.unscaledTime();
    // With presses on the same object at 1.0, 1.2 and 1.6, clickCount goes 1, 2, 1: the gap of 0.2
    // is within the limit and the gap of 0.4 is not. A press that nothing handles counts as 1.
    if (press && lastPress.get() == press && t - lastClickTime < kDoubleClickTime)
        d.clickCount = lastClickCount + 1;
    else
        d.clickCount = 1;
    d.clickTime = t;
    d.pointerPress = press;
    // The press handler may have changed the tree; the drag target is looked up afterwards.
    d.pointerDrag = EventDispatch::GetEventHandler<IDragHandler>(d.rawPointerPress.get());
}

// Without a press this only tracks position, and only mouse ids get stored data. During a press it
// can start the drag, take the press away from another object and deliver the drag step, in that
// order.
void EventSystem::Move(Vector2 pos, int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.pressed) {
        UpdatePolledPointer(id, pos, {}, 1);
        if (id < 0) {
            // Hover: keep the mouse's data current for PointerData and IsPointerOverGameObject.
            PointerEventData& d = pointers_[id].data;
            d.pointerId = id;
            d.button = ButtonOf(id);
            d.delta = pos - d.position;
            d.position = pos;
        }
        return;
    }
    PointerEventData& d = it->second.data;
    d.delta = pos - d.position;
    d.position = pos;
    UpdatePolledPointer(id, pos, d.delta, 1);
    d.pointerCurrentRaycast = Raycast(pos);
    d.pointerEnter = d.pointerCurrentRaycast.gameObject;

    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    // Distance is measured from where the press began, so slow moves add up. With a threshold of
    // 6, a press at (0, 0) is no drag at (3, 4), 5 pixels away, but becomes one at (6, 8), 10
    // away. The same move then also delivers OnDrag.
    if (!d.dragging && (pos - d.pressPosition).magnitude() >= dragThreshold_) {
        EventDispatch::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    if (!d.dragging) return;
    // A press taken by another object (a button inside a scrolled list) ends without a click.
    if (d.pointerPress.get() != d.pointerDrag.get()) {
        if (GameObject* press = d.pointerPress.get())
            EventDispatch::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        // Clearing pointerPress keeps Up from sending OnPointerUp a second time. When one object
        // holds both the press and the drag, this block is skipped and it can still be clicked on
        // release.
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // The target is read again because the handlers above may have changed it, and a move without
    // distance sends no OnDrag.
    if (d.delta.sqrMagnitude() > 0)
        if (GameObject* target = d.pointerDrag.get())
            EventDispatch::Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(d); });
}

// Ends a press by calling OnPointerUp, then OnPointerClick, then OnEndDrag. A release without a
// press is ignored and leaves the polled state alone.
void EventSystem::Up(Vector2 pos, int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.pressed) return;
    // A release at a new position counts as a last move first, so the drag reaches the final point
    // or may even start here.
    if (!(pos == it->second.data.position)) Move(pos, id);
    Pointer& ptr = pointers_[id];
    PointerEventData& d = ptr.data;
    d.delta = {};
    // Cast again: the move handlers may have stopped the dragged object from blocking rays.
    d.pointerCurrentRaycast = Raycast(pos);
    d.pointerEnter = d.pointerCurrentRaycast.gameObject;
    GameObject* over = d.pointerCurrentRaycast.gameObject.get();

    if (GameObject* press = d.pointerPress.get())
        EventDispatch::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickTarget = EventDispatch::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to be over the object that took the press, or over a descendant
    // whose nearest click handler it is. pointerPress is read again since OnPointerUp may have
    // changed it.
    if (d.eligibleForClick && d.pointerPress.get() && d.pointerPress.get() == clickTarget)
        EventDispatch::Execute<IPointerClickHandler>(clickTarget,
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        if (GameObject* drag = d.pointerDrag.get())
            EventDispatch::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });

    // Handlers may have pressed again through nested input; only clear our own press.
    Pointer& after = pointers_[id];
    after.pressed = false;
    after.data.dragging = false;
    after.data.eligibleForClick = false;
    after.data.pointerDrag.Reset();
    // Done after the handlers, so during them the button still polls as held.
    UpdatePolledPointer(id, pos, {}, 2);
    if (id >= 0) {
        // A finger's data ends with its touch; keep what the next press compares for double taps.
        PointerEventData keep;
        keep.pointerId = id;
        keep.pointerPress = after.data.pointerPress;
        keep.rawPointerPress = after.data.rawPointerPress;
        keep.clickCount = after.data.clickCount;
        keep.clickTime = after.data.clickTime;
        keep.position = pos;
        after.data = keep;
    }
}

// Uses data of its own and leaves pointers_ alone, so scrolling does not disturb a press or drag
// in progress. Wheel steps within a frame add up in the polled delta.
void EventSystem::Scroll(Vector2 pos, Vector2 delta) {
    polled_.scrollDelta += delta;
    polled_.mousePosition = pos;
    PointerEventData d;
    d.pointerId = Input::kMouseLeft;
    d.position = pos;
    d.scrollDelta = delta;
    d.pointerCurrentRaycast = Raycast(pos);
    d.pointerEnter = d.pointerCurrentRaycast.gameObject;
    EventDispatch::ExecuteHierarchy<IScrollHandler>(d.pointerCurrentRaycast.gameObject.get(),
                                                    [&](IScrollHandler& h) { h.OnScroll(d); });
}

// Passes on changes only: a repeated down of a held key, or an up of a key not held, is dropped.
// Codes outside the range are refused because the code indexes the polled arrays.
void EventSystem::Key(KeyCode key, bool down) {
    int k = static_cast<int>(key);
    if (k <= 0 || k >= static_cast<int>(KeyCode::Count)) return;
    PolledState& p = polled_;
    if (down) {
        if (p.keys[k]) return;  // held already
        p.keys[k] = true;
        p.keysDown[k] = true;
    } else {
        if (!p.keys[k]) return;
        p.keys[k] = false;
        p.keysUp[k] = true;
    }
    // The count is fixed up front, so a listener added during this call first hears the next key
    // event.
    std::size_t n = keyListeners_.size();
    for (std::size_t i = 0; i < n && i < keyListeners_.size(); ++i) {
        if (!keyListeners_[i].second) continue;
        // Calls a copy, because the listener may remove itself or add others, which would empty or
        // move the stored function while it runs.
        auto fn = keyListeners_[i].second;
        fn(key, down);
    }
}

namespace Input {
namespace {
const EventSystem::PolledState& P() {
    return EventSystem::Current().polled();
}
bool ValidKey(KeyCode k) {
    return static_cast<int>(k) > 0 && static_cast<int>(k) < static_cast<int>(KeyCode::Count);
}
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}
}  // namespace

bool GetKey(KeyCode k) {
    return ValidKey(k) && P().keys[static_cast<int>(k)];
}
bool GetKeyDown(KeyCode k) {
    return ValidKey(k) && P().keysDown[static_cast<int>(k)];
}
bool GetKeyUp(KeyCode k) {
    return ValidKey(k) && P().keysUp[static_cast<int>(k)];
}
bool GetMouseButton(int b) {
    return ValidButton(b) && P().mouse[b];
}
bool GetMouseButtonDown(int b) {
    return ValidButton(b) && P().mouseDown[b];
}
bool GetMouseButtonUp(int b) {
    return ValidButton(b) && P().mouseUp[b];
}
Vector2 mousePosition() {
    return P().mousePosition;
}
Vector2 mouseScrollDelta() {
    return P().scrollDelta;
}
int touchCount() {
    return static_cast<int>(P().touches.size());
}
// The index is a place in the current list, not a finger id, and can shift when ended touches are
// dropped. Outside the list a default Touch is returned.
Touch GetTouch(int index) {
    const auto& t = P().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[index];
}
bool AnyPointerDown() {
    return P().anyPointerDown;
}

}  // namespace Input
