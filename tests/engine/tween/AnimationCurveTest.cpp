/*
 * Evaluates curves built from keys (time, value and optional arriving and leaving slopes) inside
 * their segments, outside their keys and with looping time, where the time is folded into 0..1
 * before the keys are searched.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/AnimationCurve.h"

namespace {

using Wrap = AnimationCurve::WrapMode;

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndHoldsOrRepeatsOutside) {
    AnimationCurve flat({{0, 0}, {1, 1}});                // zero tangents: smooth step
    AnimationCurve linear({{1, 1, 1, 1}, {0, 0, 1, 1}});  // given out of order
    // Both values are 0, so only the slope counts: at the middle its Hermite weight is 0.125, and
    // 0.125 * 2 = 0.25.
    AnimationCurve kick({{0, 0, 0, 2}, {1, 0}});          // only the leaving slope
    AnimationCurve peak({{0, 0}, {0.5f, 1}, {1, 0}}, Wrap::Loop);
    // The keys do not fill 0..1: time 1.9 folds to 0.9, past the key at 0.8, and holds 5.
    AnimationCurve inner({{0.2f, 3}, {0.8f, 5}}, Wrap::Loop);
    struct Case {
        const char* name;
        const AnimationCurve& curve;
        float time, value;
    } cases[] = {
        {"smooth step, middle", flat, 0.5f, 0.5f},
        {"smooth step, quarter", flat, 0.25f, 0.15625f},
        {"held before the first key", flat, -2, 0},
        {"held after the last key", flat, 7, 1},
        {"unit tangents are a line", linear, 0.25f, 0.25f},
        {"leaving slope", kick, 0.5f, 0.25f},
        {"second segment", peak, 0.75f, 0.5f},
        {"one period on", peak, 1.75f, 0.5f},
        {"before zero", peak, -0.25f, 0.5f},
        {"a whole number folds to 0", peak, 2, 0},
        {"1 itself is not folded", linear, 1, 1},
        {"inside 0..1 but before the keys", inner, 0.1f, 3},
        {"folded, then held after the keys", inner, 1.9f, 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-6f) << c.name;
    // Without keys the result is 0; a single key gives its value at any time.
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    EXPECT_EQ(AnimationCurve({{0.4f, 2}}).Evaluate(0.9f), 2);
}

}  // namespace
