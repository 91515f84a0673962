#pragma once
// What a tween animates: it reads the property's start when the tween starts running and writes
// the property for an eased progress. Tweens::To covers plain values; shakes and punches are paths.

class TweenValue {
public:
    virtual ~TweenValue() = default;
    // Reads the property's present value as the start.
    virtual void Capture() = 0;
    // Writes the property for eased progress t: 0 is the start, 1 the end (exactly), and
    // values beyond 0..1 overshoot (back, elastic curves).
    virtual void Apply(float t) = 0;
};
