/*
 * Moves the content by changing its anchored position, from drags, wheel steps, inertia or a
 * normalised position. Bounds measures content and view in the viewport's space, CalculateOffset
 * turns that into the correction needed, and MoveContent converts the correction to the units of
 * the content's parent. Drag events set the position directly, while OnLateFrame derives the
 * velocity from the frame-to-frame movement during a drag and spends it as inertia afterwards. The
 * functions do nothing useful without a content object, so each path checks for it first.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectConversions.h"

RectTransform* ScrollRect::contentRect() const {
    GameObject* c = content.get();
    return c ? &c->transform() : nullptr;
}

RectTransform& ScrollRect::viewRect() const {
    GameObject* v = viewport.get();
    return v ? v->transform() : transform();
}

// Takes the box around the content's four world corners as seen from the viewport, so scale and
// rotation between the two are accounted for. Returns false without content, leaving both outputs
// unusable.
bool ScrollRect::Bounds(Rect& contentBounds, Rect& viewBounds) const {
    RectTransform* c = contentRect();
    if (!c) return false;
    RectTransform& view = viewRect();
    viewBounds = view.rect();
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& w : corners) {
        Vector2 p = view.InverseTransformPoint(w).xy();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vector2 size = hi - lo;
    Vector2 pivot = c->pivot();
    // Growing the smaller content to the view's size lets the clamping treat it like any other.
    // The pivot decides where the real content rests: 60 high in a view of 100 with pivot y 1, the
    // lower edge drops by 40 and the upper edge stays, so it rests at the top.
    for (int axis = 0; axis <= 1; ++axis) {
        float excess = (axis == 0 ? viewBounds.width - size.x : viewBounds.height - size.y);
        if (excess <= 0) continue;
        float pv = axis == 0 ? pivot.x : pivot.y;
        (axis == 0 ? lo.x : lo.y) -= excess * pv;
        (axis == 0 ? hi.x : hi.y) += excess * (1 - pv);
    }
    contentBounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Rect cb, vb;
    if (!Bounds(cb, vb)) return {};
    Vector2 lo = cb.min() + delta, hi = cb.max() + delta;
    Vector2 offset;
    // Since Bounds makes the content at least as large as the view, a gap on one side can be
    // closed without opening one on the other. With the view from 0 to 100 and the content from
    // -220 to 80, the y offset is 20.
    if (horizontal) {
        if (lo.x > vb.x)
            offset.x = vb.x - lo.x;
        else if (hi.x < vb.x + vb.width)
            offset.x = vb.x + vb.width - hi.x;
    }
    if (vertical) {
        if (hi.y < vb.y + vb.height)
            offset.y = vb.y + vb.height - hi.y;
        else if (lo.y > vb.y)
            offset.y = vb.y - lo.y;
    }
    return offset;
}

// Anchored positions are in the units of the content's parent, not the viewport's. With a view
// scale of 2 and a parent scale of 1, a move of 5 in the view becomes 10. Falls back to 1 without
// a parent or when the parent's scale is zero.
float ScrollRect::ViewToContentScale(int axis) const {
    RectTransform* c = contentRect();
    RectTransform* parent = c ? c->parent() : nullptr;
    if (!parent) return 1;
    float v = axis == 0 ? viewRect().lossyScale().x : viewRect().lossyScale().y;
    float p = axis == 0 ? parent->lossyScale().x : parent->lossyScale().y;
    return p != 0 ? v / p : 1;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = contentRect();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    c->SetAnchoredPosition(p);
}

void ScrollRect::MoveContent(Vector2 viewDelta) {
    RectTransform* c = contentRect();
    if (!c) return;
    Vector2 d{viewDelta.x * ViewToContentScale(0), viewDelta.y * ViewToContentScale(1)};
    SetContentAnchoredPosition(c->anchoredPosition() + d);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !contentRect()) return;
    // From the press, so that the content stays under the finger once the drag threshold is passed.
    if (!RectConversions::ScreenPointToLocalPointInRectangle(viewRect(), e.pressPosition, pointerStartLocal_))
        return;
    contentStartPos_ = contentRect()->anchoredPosition();
    velocity_ = {};
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !contentRect()) return;
    Vector2 local;
    if (!RectConversions::ScreenPointToLocalPointInRectangle(viewRect(), e.position, local)) return;
    // Measured from the start of the drag and not from the previous event, so distance lost to
    // clamping is not accumulated: the content meets the finger again when it comes back.
    Vector2 pointerDelta = local - pointerStartLocal_;
    Vector2 target = contentStartPos_ +
                     Vector2{pointerDelta.x * ViewToContentScale(0), pointerDelta.y * ViewToContentScale(1)};
    SetContentAnchoredPosition(target);
    // The target may lie out of bounds, so it is applied first and the excess then taken back.
    MoveContent(CalculateOffset({}));
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !contentRect()) return;
    Vector2 d = e.scrollDelta;
    // When one axis scrolls, the larger wheel component drives it: (3, -1) on a vertical list acts
    // as a y of 3.
    if (vertical && !horizontal) d = {0, std::abs(d.x) > std::abs(d.y) ? d.x : d.y};
    if (horizontal && !vertical) d = {std::abs(d.y) > std::abs(d.x) ? d.y : d.x, 0};
    // A wheel turned up shows what lies above: the content moves down.
    Vector2 move{-d.x * scrollSensitivity, -d.y * scrollSensitivity};
    MoveContent(move);
    MoveContent(CalculateOffset({}));
    velocity_ = {};
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    // Without this, the first drag frame after enabling again could compute a speed from a
    // position recorded before the pause.
    havePrev_ = false;
}

void ScrollRect::OnLateFrame() {
    RectTransform* c = contentRect();
    if (!c) return;
    float dt = Engine::Current() ? Engine::Current()->unscaledDeltaTime() : 0;
    if (!dragging_) {
        // Runs even when nothing moves, since the content or the view may have changed size. Speed
        // is dropped only on the axis that had to be corrected.
        Vector2 offset = CalculateOffset({});
        if (offset.sqrMagnitude() > 0) {
            MoveContent(offset);
            if (offset.x != 0) velocity_.x = 0;
            if (offset.y != 0) velocity_.y = 0;
        }
        if (inertia && dt > 0 && velocity_.sqrMagnitude() > 0) {
            // The power makes the decay independent of the frame rate: at a rate of 0.135, two
            // half seconds keep about 0.367 each, together 0.135.
            float k = std::pow(decelerationRate, dt);
            velocity_ = velocity_ * k;
            // The decay alone never reaches zero, so speeds under one unit per second are cut off.
            if (std::abs(velocity_.x) < 1) velocity_.x = 0;
            if (std::abs(velocity_.y) < 1) velocity_.y = 0;
            SetContentAnchoredPosition(c->anchoredPosition() + velocity_ * dt);
            Vector2 hit = CalculateOffset({});
            if (hit.x != 0) velocity_.x = 0;
            if (hit.y != 0) velocity_.y = 0;
            MoveContent(hit);
        } else if (!inertia) {
            velocity_ = {};
        }
    } else if (inertia && dt > 0 && havePrev_) {
        Vector2 now = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the latest speed to smooth out uneven pointer events: 20% at a dt of
        // 0.02, and the full value from 0.1 upwards.
        velocity_ = Vector2::Lerp(velocity_, now, std::min(1.0f, dt * 10));
    }
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
}

namespace {
// Axis 0 is x, 1 is y; both normalised positions share one rule.
float RectMin(const Rect& r, int axis) {
    return axis == 0 ? r.x : r.y;
}
float RectSize(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}
// Returns a reference so that callers can change one component in place.
float& AxisOf(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

float ScrollRect::NormalizedPosition(int axis) const {
    Rect cb, vb;
    if (!Bounds(cb, vb)) return 0;
    // The hidden length is the scroll range. Content 300 high in a view of 100 hides 200; with its
    // bottom 50 below the view's, the result is 0.25.
    float hidden = RectSize(cb, axis) - RectSize(vb, axis);
    if (hidden <= 0) return RectMin(cb, axis) > RectMin(vb, axis) ? 1.0f : 0.0f;
    return (RectMin(vb, axis) - RectMin(cb, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(int axis, float v) {
    Rect cb, vb;
    if (!Bounds(cb, vb)) return;
    float hidden = RectSize(cb, axis) - RectSize(vb, axis);
    if (hidden <= 0) return;
    // Inverse of NormalizedPosition: 0.25 with 200 hidden puts the content's lower edge 50 below
    // the view's.
    float desiredMin = RectMin(vb, axis) - Mathf::Clamp01(v) * hidden;
    RectTransform* c = contentRect();
    Vector2 p = c->anchoredPosition();
    AxisOf(p, axis) += (desiredMin - RectMin(cb, axis)) * ViewToContentScale(axis);
    // Written directly, not through SetContentAnchoredPosition, so it also works on an axis the
    // user cannot scroll. During a drag the next OnDrag replaces it, as that starts from
    // contentStartPos_.
    c->SetAnchoredPosition(p);
    AxisOf(velocity_, axis) = 0;
}

float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedPosition(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition(1, v);
}
float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalizedPosition(0, v);
}

void ScrollRect::BindFields(FieldBinder& b) {
    b.Field("content", content);
    b.Field("viewport", viewport);
    b.Field("horizontal", horizontal);
    b.Field("vertical", vertical);
    b.Field("inertia", inertia);
    b.Field("decelerationRate", decelerationRate);
    b.Field("scrollSensitivity", scrollSensitivity);
}
