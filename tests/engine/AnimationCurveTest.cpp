/*
 * Checks a keyframe curve from two sides: the values it gives at chosen times, and the way it is
 * read from template JSON. The evaluation test runs a table of curves and times through Evaluate,
 * covering the segments, the holding outside the keys and the looping. The JSON test binds one
 * good and four malformed fields through a JsonFieldBinder while a LogCapture records the errors.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/AnimationCurve.h"
#include "engine/JsonFieldBinder.h"
#include "support/LogCapture.h"

namespace {

using Wrap = AnimationCurve::WrapMode;

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndHoldsOrRepeatsOutside) {
    AnimationCurve flat({{0, 0}, {1, 1}});                // zero tangents: smooth step
    AnimationCurve linear({{1, 1, 1, 1}, {0, 0, 1, 1}});  // given out of order
    // A key lists time, value, arriving slope, leaving slope. Both values are 0 here, so only the
    // slope contributes: at 0.5 its Hermite weight is 0.125, and 2 * 0.125 gives the 0.25 expected
    // below.
    AnimationCurve kick({{0, 0, 0, 2}, {1, 0}});          // only the leaving slope
    AnimationCurve peak({{0, 0}, {0.5f, 1}, {1, 0}}, Wrap::Loop);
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
    // Looping folds the time into 0..1 before the keys are searched: 1.75 and -0.25 both become
    // 0.75, halfway down from 1 to 0. For the inner curve 1.9 becomes 0.9, past its last key at
    // 0.8, so that key's 5 is held.
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-6f) << c.name;
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    EXPECT_EQ(AnimationCurve({{0.4f, 2}}).Evaluate(0.9f), 2);
}

TEST(AnimationCurveTest, TemplatesWriteKeysAndAWrapMode) {
    nlohmann::json fields = nlohmann::json::parse(R"({
        "good": {"keys": [[0, 1], [1, 2, 0.5, -0.5]], "wrapMode": "Loop"},
        "wrap": {"keys": [[0, 1]], "wrapMode": "Bounce"},
        "arity": {"keys": [[0, 1, 2]]},
        "extra": {"keys": [], "curve": 1},
        "shape": [[0, 1]]
    })");
    LogCapture log;
    JsonFieldBinder b(fields, "templates/Carousel.json", "/components/0");
    // The curves for the malformed fields start with a key of value 9, so a rejected field can be
    // told from one that was partly written or cleared.
    AnimationCurve good, wrap({{0, 9}}), arity({{0, 9}}), extra({{0, 9}}), shape({{0, 9}});
    b.Field("good", good);
    b.Field("wrap", wrap);
    b.Field("arity", arity);
    b.Field("extra", extra);
    b.Field("shape", shape);
    ASSERT_EQ(good.keys().size(), 2u);
    EXPECT_EQ(good.wrapMode(), Wrap::Loop);
    EXPECT_EQ(good.keys()[1].inTangent, 0.5f);
    EXPECT_EQ(good.keys()[1].outTangent, -0.5f);
    // A key written with two numbers gets zero slopes; with three it is rejected, as the arity
    // field shows.
    EXPECT_EQ(good.keys()[0].outTangent, 0);
    for (const AnimationCurve* kept : {&wrap, &arity, &extra, &shape}) EXPECT_EQ(kept->Evaluate(0), 9);
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_TRUE(
        log.Has(LogLevel::Error,
                "templates/Carousel.json: /components/0/wrap: wrapMode: expected \"Clamp\" or \"Loop\""));
}

}  // namespace
