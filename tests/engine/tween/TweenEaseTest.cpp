/*
 * Checks the easing curves as plain functions from progress to a factor: known values at chosen
 * points, exact ends with clamping outside 0..1, and the curves that rise above 1 on the way.
 */
#include <gtest/gtest.h>

#include "engine/tween/TweenEase.h"

namespace {

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

TEST(TweenEaseTest, CurvesGiveTheirStandardValues) {
    // The in and out forms mirror each other: InBounce at 0.5 is 1 - 0.765625 = 0.234375, and
    // InBack is 1 - 1.0876975 = -0.0876975.
    const EasePoint points[] = {
        {Ease::Linear, 0.3f, 0.3f},           {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},          {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutQuart, 0.5f, 0.9375f},      {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f},    {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},   {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const EasePoint& p : points)
        EXPECT_NEAR(EvaluateEase(p.ease, p.t), p.expected, 1e-5f)
            << static_cast<int>(p.ease) << " at " << p.t;
}

TEST(TweenEaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    // Walks the enum by number, so a curve is covered only if its value lies between Linear and
    // InOutBounce.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        Ease ease = static_cast<Ease>(e);
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << e;
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << e;
        // Out-of-range progress is clamped.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f) << e;
        EXPECT_EQ(EvaluateEase(ease, 1.5f), 1.0f) << e;
    }
}

TEST(TweenEaseTest, OutBackAndOutElasticOvershootOne) {
    float backPeak = 0, elasticPeak = 0;
    // Both ends are left out, as they give exactly 0 and 1; the peak lies between.
    for (int i = 1; i < 100; ++i) {
        backPeak = std::max(backPeak, EvaluateEase(Ease::OutBack, i / 100.0f));
        elasticPeak = std::max(elasticPeak, EvaluateEase(Ease::OutElastic, i / 100.0f));
    }
    EXPECT_GT(backPeak, 1.09f);
    EXPECT_LT(backPeak, 1.11f);
    EXPECT_GT(elasticPeak, 1.0f);
}

}  // namespace
