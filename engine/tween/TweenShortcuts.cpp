/*
 * Builds the tweens that move, scale, shake and punch a RectTransform. Plain moves and scales pass
 * a getter, a setter and an end value to Tweens::To, while shakes and punches work out a list of
 * offsets first and play it through a PathValue given to Tweens::Custom. The overloads taking a
 * GameObject find its transform through RectOf and forward to the RectTransform ones. The lambdas
 * hold a raw pointer that does not keep the transform alive, which is why every tween gets the
 * game object as its target.
 */
#include "engine/tween/TweenShortcuts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/RectTransform.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Gives null after a warning when there is no object, so each caller below has to test the result
// before it dereferences it.
RectTransform* RectOf(GameObject* obj) {
    if (obj) return &obj->transform();
    Log::Warning("Tweens: a transform tween was asked for without an object");
    return nullptr;
}

// PathValue<T> picks the overload by its value type. std::round takes halves away from zero, so
// 2.5 becomes 3 and -2.5 becomes -3.
Vector2 Round(Vector2 v) {
    return {std::round(v.x), std::round(v.y)};
}
Vector3 Round(Vector3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

// Offsets from the start, visited one after the other at even intervals; the path begins and
// ends at the start itself.
template <class T>
class PathValue : public TweenValue {
public:
    PathValue(std::function<T()> get, std::function<void(T)> set, std::vector<T> points, bool snapping)
        : get_(std::move(get)), set_(std::move(set)), points_(std::move(points)), snapping_(snapping) {}
    // Has to run before the first Apply: the points are only offsets, and without a captured start
    // they would be played around zero.
    void Capture() override { start_ = get_(); }
    void Apply(float t) override {
        // An overshooting ease can pass t outside 0..1. A negative t must not reach the cast to an
        // unsigned index below, and one above 1 would run past the last segment.
        t = std::clamp(t, 0.0f, 1.0f);
        // The end writes the captured start itself, unrounded even when snapping, so a start of
        // 10.4 comes back as 10.4 and not as 10.
        if (t == 1 || points_.empty()) {
            set_(start_);
            return;
        }
        // Segment i runs from point i - 1 to point i, with point -1 and point n both the start.
        float f = t * static_cast<float>(points_.size() + 1);
        // n points make n + 1 segments. With 4 points, t = 0.5 gives f = 2.5, so i = 2 and k =
        // 0.5: halfway from points_[1] to points_[2]. The min keeps i at n if a t just under 1
        // rounds f up to n + 1.
        std::size_t i = std::min(static_cast<std::size_t>(f), points_.size());
        T from = i == 0 ? T{} : points_[i - 1];
        T to = i < points_.size() ? points_[i] : T{};
        float k = f - static_cast<float>(i);
        T v = start_ + from + (to - from) * k;
        // Rounds the final value and not the offset: a start of 10.4 with an offset of 0.3 lands
        // on 11.
        set_(snapping_ ? Round(v) : v);
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    std::vector<T> points_;
    bool snapping_;
    T start_{};
};

// Number of points for a path: 10 vibrations per second over 0.5 seconds give 5. Negative
// arguments count as zero, and the floor of 2 keeps very short paths moving and the divisions by n
// valid.
int Swings(float duration, int vibrato) {
    return std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))));
}

// Each swing heads roughly back the other way: its direction turns 180 degrees, give or take up
// to `randomness` degrees; depth swings at random within its strength.
std::vector<Vector3> ShakePoints(float duration, Vector3 strength, int vibrato, float randomness,
                                 bool fadeOut) {
    IRandom& random = Platform::ShowRandom();
    int n = Swings(duration, vibrato);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    float angle = random.Value() * 360.0f;
    std::vector<Vector3> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The first point keeps its random direction; later ones turn from the one before. With
        // randomness 90 the turn lies between 90 and 270 degrees, and with 0 the swings stay on
        // one line.
        if (i > 0) angle += 180.0f + (random.Value() * 2 - 1) * randomness;
        // Fading over 5 points gives 1, 0.8, 0.6, 0.4 and 0.2. Zero is not needed in the list
        // because PathValue adds the way back to the start.
        float amount = fadeOut ? static_cast<float>(n - i) / static_cast<float>(n) : 1.0f;
        float depth = (random.Value() * 2 - 1) * strength.z;
        points.push_back(
            Vector3(std::cos(angle * kDegrees) * strength.x, std::sin(angle * kDegrees) * strength.y, depth) *
            amount);
    }
    return points;
}

// Even points go along the punch and odd ones against it, scaled by elasticity, while the whole
// fades. With 4 points and elasticity 0.5 the factors are 1, -0.375, 0.5 and -0.125. Elasticity 0
// turns the odd points into the rest value, so the path does not cross to the other side.
std::vector<Vector3> PunchPoints(float duration, Vector3 punch, int vibrato, float elasticity) {
    int n = Swings(duration, vibrato);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<Vector3> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        float amount = static_cast<float>(n - i) / static_cast<float>(n);
        float side = i % 2 == 0 ? 1.0f : -elasticity;
        points.push_back(punch * (amount * side));
    }
    return points;
}

// Sets a linear ease because the points are spaced evenly in progress; a curved default would
// crowd the swings towards one end of the duration.
template <class T>
Tween Path(RectTransform* rect, std::function<T()> get, std::function<void(T)> set, std::vector<T> points,
           bool snapping, float duration) {
    return Tweens::Custom(
               std::make_unique<PathValue<T>>(std::move(get), std::move(set), std::move(points), snapping),
               duration)
        .SetEase(Ease::Linear)
        .SetTarget(rect->gameObject());
}

}  // namespace

Tween LocalMove(RectTransform& rect, Vector3 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To([r] { return r->localPosition(); }, [r](Vector3 v) { r->SetLocalPosition(v); }, to,
                      duration)
        .SetTarget(r->gameObject());
}

Tween Move(RectTransform& rect, Vector3 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To([r] { return r->position(); }, [r](Vector3 v) { r->SetPosition(v); }, to, duration)
        .SetTarget(r->gameObject());
}

Tween AnchorPos(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To([r] { return r->anchoredPosition(); }, [r](Vector2 v) { r->SetAnchoredPosition(v); },
                      to, duration)
        .SetTarget(r->gameObject());
}

Tween Scale(RectTransform& rect, Vector3 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To([r] { return r->localScale(); }, [r](Vector3 v) { r->SetLocalScale(v); }, to, duration)
        .SetTarget(r->gameObject());
}

Tween Scale(RectTransform& rect, float to, float duration) {
    return Scale(rect, Vector3(to, to, to), duration);
}

// The offsets are drawn here, at the call, but the position they are added to is read in Capture,
// so a delayed shake plays around wherever the object is by then.
Tween ShakePosition(RectTransform& rect, float duration, Vector3 strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    RectTransform* r = &rect;
    return Path<Vector3>(
        r, [r] { return r->localPosition(); }, [r](Vector3 v) { r->SetLocalPosition(v); },
        ShakePoints(duration, strength, vibrato, randomness, fadeOut), snapping, duration);
}

Tween ShakeAnchorPos(RectTransform& rect, float duration, Vector2 strength, int vibrato, float randomness,
                     bool snapping, bool fadeOut) {
    RectTransform* r = &rect;
    std::vector<Vector2> points;
    // Reuses the three-axis generator and drops the depth, so the x and y swings follow the same
    // rules as in ShakePosition.
    for (Vector3 p : ShakePoints(duration, Vector3(strength), vibrato, randomness, fadeOut))
        points.push_back(p.xy());
    return Path<Vector2>(
        r, [r] { return r->anchoredPosition(); }, [r](Vector2 v) { r->SetAnchoredPosition(v); },
        std::move(points), snapping, duration);
}

// Snapping stays off: whole units would make a scale jump between integers, with 1.2 shown as 1.
Tween PunchScale(RectTransform& rect, Vector3 punch, float duration, int vibrato, float elasticity) {
    RectTransform* r = &rect;
    return Path<Vector3>(
        r, [r] { return r->localScale(); }, [r](Vector3 v) { r->SetLocalScale(v); },
        PunchPoints(duration, punch, vibrato, elasticity), false, duration);
}

// This and the overloads below return a default Tween for a null object, so callers can chain on
// the result without a null test of their own.
Tween LocalMove(GameObject* obj, Vector3 to, float duration) {
    RectTransform* r = RectOf(obj);
    return r ? LocalMove(*r, to, duration) : Tween();
}
Tween Move(GameObject* obj, Vector3 to, float duration) {
    RectTransform* r = RectOf(obj);
    return r ? Move(*r, to, duration) : Tween();
}
Tween AnchorPos(GameObject* obj, Vector2 to, float duration) {
    RectTransform* r = RectOf(obj);
    return r ? AnchorPos(*r, to, duration) : Tween();
}
Tween Scale(GameObject* obj, Vector3 to, float duration) {
    RectTransform* r = RectOf(obj);
    return r ? Scale(*r, to, duration) : Tween();
}
Tween Scale(GameObject* obj, float to, float duration) {
    RectTransform* r = RectOf(obj);
    return r ? Scale(*r, to, duration) : Tween();
}
Tween ShakePosition(GameObject* obj, float duration, Vector3 strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    RectTransform* r = RectOf(obj);
    return r ? ShakePosition(*r, duration, strength, vibrato, randomness, snapping, fadeOut) : Tween();
}
Tween ShakeAnchorPos(GameObject* obj, float duration, Vector2 strength, int vibrato, float randomness,
                     bool snapping, bool fadeOut) {
    RectTransform* r = RectOf(obj);
    return r ? ShakeAnchorPos(*r, duration, strength, vibrato, randomness, snapping, fadeOut) : Tween();
}
Tween PunchScale(GameObject* obj, Vector3 punch, float duration, int vibrato, float elasticity) {
    RectTransform* r = RectOf(obj);
    return r ? PunchScale(*r, punch, duration, vibrato, elasticity) : Tween();
}
