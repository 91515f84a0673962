/*
 * Wraps getter and setter pairs in TweenValue objects and hands them to the single TweenRunner,
 * which owns and advances the tweens. The To template in the header picks a Make overload by value
 * type, and Make goes through MakeTween with the value class that fits. Everything after that only
 * forwards to the runner, so all callers share one set of tweens, one capacity and one default
 * ease.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"

namespace {

// The overloads give PropertyValue one name for all its types. This one does not clamp t, so
// overshooting curves work: from 0 to 10 at t = 1.1 gives 11.
float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 Mix(Vector2 a, Vector2 b, float t) {
    return Vector2::Lerp(a, b, t);
}
Vector3 Mix(Vector3 a, Vector3 b, float t) {
    return Vector3::Lerp(a, b, t);
}
Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

// Animates a value straight from its captured start to a fixed end. Capture must come before
// Apply, since start_ is only a default value until then. A new value type needs its own Mix
// overload.
template <class T>
class PropertyValue : public TweenValue {
public:
    PropertyValue(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    void Capture() override { start_ = get_(); }
    // The ends are written exactly, not as a + (b - a) * 1.
    void Apply(float t) override { set_(t == 1 ? end_ : (t == 0 ? start_ : Mix(start_, end_, t))); }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{}, end_;
};

// Interpolates in float and rounds at each step: from 0 to 10 at t = 0.26 gives 2.6, written as 3.
// Converting back without rounding would cut it to 2. At t = 1 the end is written as the int
// itself, because a float cannot hold every int beyond 2^24.
class IntValue : public TweenValue {
public:
    IntValue(std::function<int()> get, std::function<void(int)> set, int end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    void Capture() override { start_ = get_(); }
    void Apply(float t) override {
        set_(t == 1 ? end_
                    : Mathf::RoundToInt(static_cast<float>(start_) + static_cast<float>(end_ - start_) * t));
    }

private:
    std::function<int()> get_;
    std::function<void(int)> set_;
    int start_ = 0, end_;
};

// V is the value class to build and must take the getter, the setter and the end in that order.
// Empty functions are refused here, at the call that made the mistake, because calling an empty
// std::function later, during an update, would throw.
template <class T, class V>
Tween MakeTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    if (!getter || !setter) {
        Log::Error("Tweens: a tween needs both a getter and a setter");
        return Tween();
    }
    return TweenRunner::Instance().Create(std::make_unique<V>(std::move(getter), std::move(setter), end),
                                          duration);
}

}  // namespace

Tween Tweens::Make(std::function<float()> g, std::function<void(float)> s, float end, float duration) {
    return MakeTween<float, PropertyValue<float>>(std::move(g), std::move(s), end, duration);
}
Tween Tweens::Make(std::function<int()> g, std::function<void(int)> s, int end, float duration) {
    return MakeTween<int, IntValue>(std::move(g), std::move(s), end, duration);
}
Tween Tweens::Make(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float duration) {
    return MakeTween<Vector2, PropertyValue<Vector2>>(std::move(g), std::move(s), end, duration);
}
Tween Tweens::Make(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float duration) {
    return MakeTween<Vector3, PropertyValue<Vector3>>(std::move(g), std::move(s), end, duration);
}
Tween Tweens::Make(std::function<Color()> g, std::function<void(Color)> s, Color end, float duration) {
    return MakeTween<Color, PropertyValue<Color>>(std::move(g), std::move(s), end, duration);
}

// Takes ownership of the value and passes it on to the runner. A null one is logged and gives a
// default Tween, as in MakeTween.
Tween Tweens::Custom(std::unique_ptr<TweenValue> value, float duration) {
    if (!value) {
        Log::Error("Tweens: a custom tween needs a value");
        return Tween();
    }
    return TweenRunner::Instance().Create(std::move(value), duration);
}

Sequence Tweens::NewSequence() {
    return TweenRunner::Instance().CreateSequence();
}
int Tweens::Kill(const Object* target, bool complete) {
    return TweenRunner::Instance().KillTarget(target, complete);
}
int Tweens::Complete(const Object* target) {
    return TweenRunner::Instance().CompleteTarget(target);
}
bool Tweens::IsTweening(const Object* target) {
    return TweenRunner::Instance().HasTarget(target);
}
int Tweens::KillAll(bool complete) {
    return TweenRunner::Instance().KillAll(complete);
}
void Tweens::SetCapacity(int tweens, int sequences) {
    TweenRunner::Instance().SetCapacity(tweens, sequences);
}
int Tweens::ActiveCount() {
    return TweenRunner::Instance().ActiveCount();
}
void Tweens::SetDefaultEase(Ease ease) {
    TweenRunner::Instance().SetDefaultEase(ease);
}
void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    TweenRunner::Instance().Update(deltaTime, unscaledDeltaTime);
}
