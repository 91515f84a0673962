#pragma once
// The tween manager: makes tweens of plain values and sequences, and stops them by target or
// all at once. Tweens advance once per frame in the engine's FramePhase::Tweens hook, on the
// frame's scaled time (unscaled for SetIgnoreTimeScale). A tween made during a frame before that
// phase advances in the same frame; one made by a tween callback waits for the next frame.
// Main thread only. Callbacks may make, kill or complete any tween, including their own.
//
// Tweens::To(getter, setter, end, seconds): the getter's return type picks the kind of value
// (float, int (rounded to the nearest, halves to even), Vector2, Vector3 or Color). The getter
// is read once, when the tween starts running (after its delay, or when its sequence reaches
// it); the setter is called every frame. Tweens ease out quadratically unless SetEase says
// otherwise (SetDefaultEase changes that default).
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

#include <functional>
#include <memory>
#include <type_traits>

class Object;

class Tweens {
public:
    template <class Getter, class Setter>
    static Tween To(Getter&& getter, Setter&& setter, std::decay_t<std::invoke_result_t<Getter&>> endValue,
                    float duration) {
        using T = std::decay_t<std::invoke_result_t<Getter&>>;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vector2> ||
                          std::is_same_v<T, Vector3> || std::is_same_v<T, Color>,
                      "Tweens::To animates float, int, Vector2, Vector3 or Color values");
        return Make(std::function<T()>(std::forward<Getter>(getter)),
                    std::function<void(T)>(std::forward<Setter>(setter)), endValue, duration);
    }
    // Any other animation: value says how to read and write the property.
    static Tween Custom(std::unique_ptr<TweenValue> value, float duration);

    static Sequence NewSequence();

    // The tweens and sequences with that target (not the tweens inside a sequence, which go
    // with it). With complete, each jumps to its end and runs OnComplete first. Return how many.
    static int Kill(const Object* target, bool complete = false);
    static int Complete(const Object* target);
    static bool IsTweening(const Object* target);
    static int KillAll(bool complete = false);

    // Room for this many tweens and sequences at once (storage is made up front and recycled).
    // Going beyond still works: the room grows, with a warning.
    static void SetCapacity(int tweens, int sequences);
    // Tweens and sequences alive, those inside sequences included.
    static int ActiveCount();
    static void SetDefaultEase(Ease ease);

    // Advances every tween by these times. The engine hook does this once per frame; call it
    // only where no engine frame runs (benchmarks).
    static void Update(float deltaTime, float unscaledDeltaTime);

private:
    static Tween Make(std::function<float()> getter, std::function<void(float)> setter, float end,
                      float duration);
    static Tween Make(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);
    static Tween Make(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                      float duration);
    static Tween Make(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                      float duration);
    static Tween Make(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                      float duration);
};
