#pragma once
// The standard easing curves. EvaluateEase maps the progress of a tween (0..1) to its eased
// progress; both ends are exact (0 gives 0, 1 gives 1) so that tweens land on their end values.
// Back overshoots by 1.70158; elastic uses the usual amplitude 1 and period 0.3 (0.45 in-out).

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Progress outside 0..1 is clamped first; the result may leave 0..1 (back, elastic).
float EvaluateEase(Ease ease, float t);
