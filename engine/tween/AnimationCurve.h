#pragma once
// A curve of keys with tangents, evaluated with cubic Hermite segments between neighbouring keys
// (the usual animation curve). Outside the keys it holds the first or last value; with the Loop
// wrap mode a time outside 0..1 is first folded into 0..1 (period 1), so 1.5 reads like 0.5.
#include <initializer_list>
#include <vector>

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
  public:
    enum class WrapMode { Clamp, Loop };

    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time.
    AnimationCurve(std::initializer_list<Keyframe> keys, WrapMode wrap = WrapMode::Clamp);
    explicit AnimationCurve(std::vector<Keyframe> keys, WrapMode wrap = WrapMode::Clamp);

    // 0 without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    WrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode w) { wrapMode_ = w; }

  private:
    std::vector<Keyframe> keys_;
    WrapMode wrapMode_ = WrapMode::Clamp;
};
