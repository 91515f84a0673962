/*
 * Binds animation curves from an in-memory JSON object through a JsonFieldBinder, then checks the
 * keys that arrive and the errors logged for malformed values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFieldBinder.h"
#include "engine/tween/AnimationCurve.h"
#include "support/LogCapture.h"

namespace {

using Wrap = AnimationCurve::WrapMode;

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
    // The four curves that must be rejected start with a key of value 9, so reading 9 at time 0
    // later shows that a bad value left the old curve in place. Had "wrap" been written in part,
    // it would give 1.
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
    EXPECT_EQ(good.keys()[0].outTangent, 0);
    for (const AnimationCurve* kept : {&wrap, &arity, &extra, &shape}) EXPECT_EQ(kept->Evaluate(0), 9);
    EXPECT_FALSE(b.ok());
    // One error for each bad field: wrap, arity, extra and shape.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_TRUE(
        log.Has(LogLevel::Error,
                "templates/Carousel.json: /components/0/wrap: wrapMode: expected \"Clamp\" or \"Loop\""));
}

}  // namespace
