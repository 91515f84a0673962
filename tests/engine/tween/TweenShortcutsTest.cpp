/*
 * Runs the transform shortcuts (moves, scales, shakes and a punch) alone and inside a sequence,
 * and checks where the transform stands along the way and at the end. Each test makes its objects,
 * starts tweens on them and then advances the fixture's engine, because nothing moves until frames
 * are run. Shakes and punches are followed frame by frame to see how far they stray, while plain
 * tweens are read only at chosen times. Results are compared exactly where the end value is
 * written directly, and with a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "support/LogCapture.h"

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TweenShortcutsTest : public ::testing::Test {
protected:
    // Shakes draw random numbers, so a fixed seed makes each test see the same motion on every
    // run.
    void SetUp() override { Platform::SeedRandom(7); }
    Engine engine;
};

TEST_F(TweenShortcutsTest, TransformTweensReachTheirEndsAndTargetTheObject) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetAnchoredPosition({100, 50});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* mover = GameObject::Create("mover", parent);
    GameObject* worldMover = GameObject::Create("world", parent);
    GameObject* anchor = GameObject::Create("anchor");
    GameObject* scaler = GameObject::Create("scaler");

    LocalMove(mover, {10, 20, 3}, 0.5f);
    // The target is in world space. The parent is offset and scaled by 2, so the local position
    // that results is not the target itself, and the check below allows for rounding.
    Move(worldMover, {0, 0, 0}, 0.5f);
    AnchorPos(anchor, {-40, 7}, 0.5f).SetEase(Ease::Linear);
    Scale(scaler, 1.5f, 0.5f);
    Scale(anchor->transform(), Vector3(1, 2, 3), 0.5f);
    EXPECT_TRUE(Tweens::IsTweening(anchor));

    engine.RunFrames(1, 0.25f);
    // Half of 0.5 s with a linear ease is half the way from (0, 0) to (-40, 7).
    EXPECT_EQ(anchor->transform().anchoredPosition(), Vector2(-20, 3.5f));
    engine.RunFrames(1, 0.25f);
    EXPECT_EQ(mover->transform().localPosition(), Vector3(10, 20, 3));
    ExpectNear(worldMover->transform().position(), {0, 0, 0});
    EXPECT_EQ(anchor->transform().anchoredPosition(), Vector2(-40, 7));
    EXPECT_EQ(scaler->transform().localScale(), Vector3(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(anchor->transform().localScale(), Vector3(1, 2, 3));
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    Scale(scaler, 3.0f, 1);
    Scale(scaler->transform(), 3.0f, 1);
    Scale(anchor, 3.0f, 1);
    // One tween was started through the object and one through its transform. Both count as tweens
    // of the object, so two are killed and only the anchor's is left.
    EXPECT_EQ(Tweens::Kill(scaler), 2);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenShortcutsTest, ShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
    GameObject* obj = GameObject::Create("overlay");
    obj->transform().SetLocalPosition({30, 40, 0});
    Vector3 start = obj->transform().localPosition();
    Tween shake = ShakePosition(obj, 0.5f, {15, 5, 0}, 20, 90, false, true);
    float farthest = 0;
    int frames = 0;
    // The limit of 100 frames keeps a shake that never ends from hanging the test. At 60 frames a
    // second, 0.5 s should take 30.
    while (shake.IsActive() && frames < 100) {
        engine.Step(1.0f / 60);
        ++frames;
        Vector3 offset = obj->transform().localPosition() - start;
        EXPECT_LE(std::abs(offset.x), 15.001f);
        EXPECT_LE(std::abs(offset.y), 5.001f);
        EXPECT_EQ(offset.z, 0.0f);
        farthest = std::max(farthest, offset.magnitude());
    }
    EXPECT_EQ(frames, 30);
    // A shake that never moved would pass the limits above, so it must also stray a visible
    // distance.
    EXPECT_GT(farthest, 3.0f);
    ExpectNear(obj->transform().localPosition(), start, 1e-5f);
}

TEST_F(TweenShortcutsTest, SnappedAnchorShakeUsesWholeUnits) {
    GameObject* obj = GameObject::Create("o");
    obj->transform().SetAnchoredPosition({12, -8});
    Tween shake = ShakeAnchorPos(obj, 0.4f, {10, 10}, 15, 45, true);
    while (shake.IsActive()) {
        engine.Step(1.0f / 60);
        Vector2 p = obj->transform().anchoredPosition();
        // The start (12, -8) is whole, so with snapping on, every position must equal its own
        // rounding.
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    EXPECT_EQ(obj->transform().anchoredPosition(), Vector2(12, -8));
}

TEST_F(TweenShortcutsTest, PunchSwingsBothWaysAndSettles) {
    GameObject* obj = GameObject::Create("o");
    Tween punch = PunchScale(obj, {0.5f, 0.5f, 0.5f}, 0.5f, 10, 1);
    // Both extremes begin at the resting scale 1, so only a real swing can widen them.
    float high = 1, low = 1;
    while (punch.IsActive()) {
        engine.Step(1.0f / 60);
        high = std::max(high, obj->transform().localScale().x);
        low = std::min(low, obj->transform().localScale().x);
    }
    // A punch of 0.5 on a scale of 1 can peak near 1.5, and full elasticity must also carry it
    // below 1.
    EXPECT_GT(high, 1.4f);
    EXPECT_LT(low, 0.9f);
    EXPECT_EQ(obj->transform().localScale(), Vector3(1, 1, 1));
}

// The timeline of a plate being unlocked: shake and grow together, then fade and shrink.
TEST_F(TweenShortcutsTest, ShakeScaleAndFadeTimeline) {
    GameObject* overlay = GameObject::Create("lock");
    overlay->transform().SetLocalPosition({5, 5, 0});
    Vector3 home = overlay->transform().localPosition();
    float alpha = 1;
    int done = 0;
    // Join starts the shrink together with the tween inserted just before it, at 0.5 s. Both last
    // 0.3 s, which makes the whole 0.8 s long.
    Sequence s = Tweens::NewSequence()
                     .Insert(0, ShakePosition(overlay, 0.5f, {15, 5, 0}, 20, 90, false, true))
                     .Insert(0, Scale(overlay, 1.2f, 0.3f))
                     .Insert(0.5f, Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.3f))
                     .Join(Scale(overlay, 0.5f, 0.3f))
                     .OnComplete([&] { ++done; });
    EXPECT_FLOAT_EQ(s.Duration(), 0.8f);
    engine.RunSeconds(0.4f);
    // At 0.4 s the growth has been over since 0.3 s, and the shrink and fade have not begun, so
    // both values are exact.
    EXPECT_EQ(overlay->transform().localScale(), Vector3(1.2f, 1.2f, 1.2f));
    EXPECT_EQ(alpha, 1.0f);
    engine.RunSeconds(0.4f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(overlay->transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
    ExpectNear(overlay->transform().localPosition(), home, 1e-5f);
}

TEST_F(TweenShortcutsTest, NoObjectGivesAnInactiveHandle) {
    LogCapture log;
    Tween t = LocalMove(static_cast<GameObject*>(nullptr), {1, 1, 1}, 1);
    EXPECT_FALSE(t.IsActive());
    // Setters on an inactive handle do nothing and still return a handle, so chained calls need no
    // check for a missing object.
    t.SetEase(Ease::OutBack).Kill();
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Tweens: a transform tween was asked for without an object"));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
