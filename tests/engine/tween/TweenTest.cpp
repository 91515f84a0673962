/*
 * Drives tweens over plain variables through their whole life: start, delay, easing, loops, pause,
 * completion, kill and the shutdown of the engine. A tween reads its start value through a getter
 * and writes through a setter, and the returned handle steers it until it ends. Tests advance the
 * engine by frames of fixed length, then compare the variable, the callback counters and the
 * handle's state with sums worked out by hand. Callbacks capture locals by reference, so a tween
 * must end before those locals do or never be stepped again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "support/LogCapture.h"

namespace {

class TweenTest : public ::testing::Test {
protected:
    // Frames of a quarter second keep the sums exact.
    void Step(int frames = 1, float dt = 0.25f) { engine->RunFrames(frames, dt); }
    // The lambdas keep a copy of the pointer, not of the number, so the float passed in must
    // outlive the tween.
    Tween FloatTween(float& value, float end, float duration) {
        float* v = &value;
        return Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, end, duration);
    }

    // Held by pointer so that a test can destroy the engine and make a new one in the middle.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_F(TweenTest, FloatTweenFollowsItsCurveAndFinishes) {
    float linear = 0, eased = 0;
    int completions = 0, kills = 0;
    Tween a = FloatTween(linear, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    FloatTween(eased, 10, 1).OnKill([&] { ++kills; });  // default ease: out-quad

    Step();
    EXPECT_FLOAT_EQ(linear, 2.5f);
    Step();
    EXPECT_FLOAT_EQ(linear, 5.0f);
    // Out-quad at half time gives 1 - (1 - 0.5)^2 = 0.75 of the way.
    EXPECT_FLOAT_EQ(eased, 7.5f);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_FLOAT_EQ(a.Elapsed(), 0.5f);
    Step(2);
    EXPECT_EQ(linear, 10.0f);
    EXPECT_EQ(eased, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Another second of frames shows that a finished tween does not complete again.
    Step(4);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndValuesAreExactForEveryKind) {
    Vector2 v2{0.1f, 0.3f};
    Vector3 v3{0.1f, 0.2f, 0.3f};
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    int n = 0;
    // The comparisons below are exact, so the last write must be the end value itself, even with
    // an ease that overshoots it on the way.
    Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(0.7f, -3.3f), 0.3f)
        .SetEase(Ease::OutBack);
    Tweens::To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3(0.7f, 0.9f, -0.1f), 0.3f);
    Tweens::To([&] { return c; }, [&](Color v) { c = v; }, Color(0.9f, 0.8f, 0.7f, 0.6f), 0.3f);
    Tweens::To([&] { return n; }, [&](int v) { n = v; }, 7, 0.3f);
    engine->RunFrames(3, 0.1f);  // 0.1 f three times is not exactly 0.3 f
    EXPECT_EQ(v2, Vector2(0.7f, -3.3f));
    EXPECT_EQ(v3, Vector3(0.7f, 0.9f, -0.1f));
    EXPECT_EQ(c, Color(0.9f, 0.8f, 0.7f, 0.6f));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, IntTweenRoundsToWholeValues) {
    int n = 0;
    std::vector<int> seen;
    // OnUpdate runs after the setter in the same frame, so the list holds the values just written.
    Tweens::To([&] { return n; }, [&](int v) { n = v; }, 5, 1).SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(n);
    });
    Step(4);
    // 1.25, 2.5 (halves go to the even neighbour), 3.75, 5
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
    float x = 0;
    Tween t = FloatTween(x, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Step();
    EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(t.IsPlaying());  // waiting counts as playing
    x = 4;                       // moved by someone else before the tween starts
    Step();
    EXPECT_FLOAT_EQ(x, 4.0f);
    // The delay was used up by the previous frame, where x = 4 was taken as the start. A quarter
    // of the way from 4 to 10 is 5.5.
    Step();
    EXPECT_FLOAT_EQ(x, 5.5f);
    // Elapsed time leaves out the delay.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
}

TEST_F(TweenTest, StartValueIsTakenAtTheFirstUpdateNotAtCreation) {
    float x = 0;
    FloatTween(x, 10, 1).SetEase(Ease::Linear);
    x = 6;  // set in the same frame, after the tween was made
    Step();
    // A quarter of the way from 6 to 10. Had the start been read at creation, this would be 2.5.
    EXPECT_FLOAT_EQ(x, 7.0f);
}

// The value and the active state are what the test expects after that many frames.
struct LoopCase {
    int loops;
    LoopType type;
    int frames;  // of 0.25 s; one loop lasts 1 s
    float value;
    bool active;
};

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    // With 4 frames to a loop, 5 frames is a quarter into the second loop: Restart gives 2.5, and
    // Yoyo, on its way back, 7.5. A finished Yoyo ends at 0 after an even number of loops and at
    // 10 after an odd one. For the endless ones, 42 frames is halfway through a forward loop, 46
    // halfway through a backward one, and 40 is exactly ten loops, back at 0.
    const LoopCase cases[] = {
        {2, LoopType::Restart, 5, 2.5f, true}, {2, LoopType::Restart, 8, 10.0f, false},
        {2, LoopType::Yoyo, 5, 7.5f, true},    {2, LoopType::Yoyo, 8, 0.0f, false},
        {3, LoopType::Yoyo, 12, 10.0f, false}, {-1, LoopType::Restart, 42, 5.0f, true},
        {-1, LoopType::Yoyo, 42, 5.0f, true},  {-1, LoopType::Yoyo, 46, 5.0f, true},
        {-1, LoopType::Yoyo, 40, 0.0f, true},
    };
    for (const LoopCase& c : cases) {
        float x = 0;
        int completions = 0;
        Tween t = FloatTween(x, 10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completions;
        });
        Step(c.frames);
        SCOPED_TRACE(testing::Message() << c.loops << " loops, type " << static_cast<int>(c.type) << ", "
                                        << c.frames << " frames");
        EXPECT_FLOAT_EQ(x, c.value);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(completions, c.active ? 0 : 1);
        // Endless tweens are still running here and write to x, which is gone after this pass.
        t.Kill();
    }
}

TEST_F(TweenTest, CompletingAnEndlessLoopEndsTheLoopItIsIn) {
    float x = 0;
    int completions = 0;
    Tween t = FloatTween(x, 10, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Step(6);  // in the second loop, on the way back
    // There is no last loop to jump to, so completion finishes the current one. That loop runs
    // backwards, so its end is 0.
    t.Complete();
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    struct Case {
        bool complete;
        float value;
        int completions;
    };
    // Halfway through, a plain kill leaves 5 and skips OnComplete, while a completing kill jumps
    // to 10 and runs it. OnKill runs once either way.
    for (Case c : {Case{false, 5.0f, 0}, Case{true, 10.0f, 1}}) {
        float x = 0;
        int completions = 0, kills = 0;
        Tween t = FloatTween(x, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; }).OnKill([&] {
            ++kills;
        });
        Step(2);
        t.Kill(c.complete);
        EXPECT_EQ(x, c.value);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(t.IsActive());
        // Anything later on the dead handle does nothing.
        t.Kill(true);
        t.Complete();
        // Had this callback been taken on, the count would jump by 100.
        t.SetDelay(3).OnComplete([&] { completions += 100; });
        Step(4);
        EXPECT_EQ(x, c.value);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenTest, OldHandleDoesNotReachTheTweenThatReusedItsStorage) {
    float x = 0, y = 0;
    Tween old = FloatTween(x, 10, 0.25f);
    Step();
    EXPECT_FALSE(old.IsActive());
    // The first tween is over, so its storage is free for this one. The old handle must still
    // count as dead and leave the new tween alone.
    Tween fresh = FloatTween(y, 10, 1);
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FALSE(old == fresh);
}

TEST_F(TweenTest, AutoKillOffKeepsTheFinishedTweenUntilKilled) {
    float x = 0;
    int kills = 0;
    Tween t = FloatTween(x, 10, 0.5f).SetAutoKill(false).OnKill([&] { ++kills; });
    // Runs for 1 s, twice the tween's length, so it has finished but still exists. OnKill waits
    // for the explicit kill.
    Step(4);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(kills, 0);
    t.Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PauseHoldsTheTweenUntilPlay) {
    float x = 0;
    Tween t = FloatTween(x, 10, 1).SetEase(Ease::Linear);
    Step();
    t.Pause();
    Step(2);
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    // The two paused frames are not caught up: the tween goes on from 2.5 to 5.
    Step();
    EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(TweenTest, TimeScaleSlowsTweensExceptThoseThatIgnoreIt) {
    float scaled = 0, unscaled = 0;
    FloatTween(scaled, 10, 1).SetEase(Ease::Linear);
    FloatTween(unscaled, 10, 1).SetEase(Ease::Linear).SetIgnoreTimeScale(true);
    engine->SetTimeScale(0.5f);
    // Two frames make 0.5 s of real time but only 0.25 s of scaled time, so the tweens are a half
    // and a quarter of the way.
    Step(2);
    EXPECT_FLOAT_EQ(scaled, 2.5f);
    EXPECT_FLOAT_EQ(unscaled, 5.0f);
}

TEST_F(TweenTest, KillAndCompleteByTarget) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    float x = 0, y = 0, z = 0;
    int completions = 0;
    FloatTween(x, 10, 1).SetTarget(a).OnComplete([&] { ++completions; });
    FloatTween(y, 10, 1).SetTarget(a).OnComplete([&] { ++completions; });
    Tween onB = FloatTween(z, 10, 1).SetTarget(b);
    Step();
    EXPECT_TRUE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(onB.IsActive());
    EXPECT_EQ(Tweens::Kill(a), 0);

    // This tween has not run a single frame when it is killed, yet completing it still writes the
    // end value.
    FloatTween(x, 20, 1).SetTarget(a).OnComplete([&] { ++completions; });
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(completions, 1);

    // Completing also ends the tween, since automatic killing is on unless switched off.
    EXPECT_EQ(Tweens::Complete(b), 1);
    EXPECT_EQ(z, 10.0f);
    EXPECT_FALSE(onB.IsActive());
}

TEST_F(TweenTest, DestroyedTargetStopsTheTweenWithoutTouchingIt) {
    GameObject* obj = GameObject::Create("gone");
    int writes = 0, updates = 0, completions = 0, kills = 0;
    float x = 0;
    // The getter and setter never use the object. It is only the target, so the counters show
    // whether the tween calls anything once its target is gone.
    Tween t = Tweens::To([&] { return x; }, [&](float v) { ++writes, x = v; }, 10.0f, 1)
                  .SetTarget(obj)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completions; })
                  .OnKill([&] { ++kills; });
    Step();
    EXPECT_EQ(writes, 1);
    GameObject::Destroy(obj);  // outside a frame: freed at once
    Step(8);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
    // Even OnKill stays silent when the target's destruction ends the tween.
    EXPECT_EQ(kills, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetIsNotTouchedByCompleteEither) {
    GameObject* obj = GameObject::Create("gone");
    int writes = 0, completions = 0;
    float x = 0;
    Tween t = Tweens::To([&] { return x; }, [&](float v) { ++writes, x = v; }, 10.0f, 1)
                  .SetTarget(obj)
                  .OnComplete([&] { ++completions; });
    GameObject::Destroy(obj);
    // With a living target this would write 10 and run OnComplete. With a destroyed one the tween
    // just ends.
    t.Kill(true);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CallbackKillsAnotherTween) {
    float x = 0, y = 0;
    int otherKills = 0;
    Tween other = FloatTween(y, 10, 2).SetEase(Ease::Linear).OnKill([&] { ++otherKills; });
    FloatTween(x, 10, 0.5f).OnComplete([&] { other.Kill(); });
    Step(2);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(otherKills, 1);
    // The value is read after the kill, so the test does not depend on whether the other tween
    // still moved in the frame in which it was killed.
    float frozen = y;
    Step(2);
    EXPECT_EQ(y, frozen);
}

TEST_F(TweenTest, CallbackStartsATweenThatRunsFromTheNextFrame) {
    float x = 0;
    // Declared outside so that the callback can store the handle and the test can look at it
    // afterwards.
    Tween second;
    FloatTween(x, 10, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        second = FloatTween(x, 0, 0.5f).SetEase(Ease::Linear);
    });
    Step(2);
    EXPECT_EQ(x, 10.0f);
    EXPECT_TRUE(second.IsActive());
    Step();
    EXPECT_FLOAT_EQ(x, 5.0f);  // from where the first one ended
    Step();
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenTest, TweenKillsOrCompletesItselfFromItsOwnCallbacks) {
    float x = 0, y = 0;
    int updates = 0, completions = 0, kills = 0;
    // The callback needs the tween's own handle, so the variable is declared first and captured by
    // reference. It is filled before any frame runs the callback.
    Tween self;
    self = FloatTween(x, 10, 1).OnUpdate([&] {
        ++updates;
        self.Kill();
    });
    Tween other;
    other = FloatTween(y, 10, 1)
                .SetEase(Ease::Linear)
                .OnUpdate([&] { other.Complete(); })
                .OnComplete([&] { ++completions; })
                .OnKill([&] { ++kills; });
    // Three frames cover only 0.75 s of a 1 s tween, so y can reach 10 only through the Complete
    // call.
    Step(3);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(y, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, CallbackReplacingItselfAndKillingEverything) {
    float x = 0, y = 0;
    int first = 0, second = 0;
    Tween t;
    t = FloatTween(x, 10, 1).OnUpdate([&] {
        ++first;
        // Replaces the callback while it is running. The first one runs in the first frame only,
        // and the new one takes over in the next.
        t.OnUpdate([&] { ++second; });
    });
    FloatTween(y, 10, 1).OnComplete([] { Tweens::KillAll(); });
    Step(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // When this short tween finishes, the two older ones are at 0.75 s of 1 s. KillAll(true)
    // completes them, including the one whose own callback is another KillAll, so the call has to
    // cope with being entered again.
    FloatTween(y, 0, 0.25f).OnComplete([] { Tweens::KillAll(true); });
    Step(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(x, 10.0f);  // completed by KillAll(true)
}

TEST_F(TweenTest, BeyondCapacityTheRoomGrowsWithAWarning) {
    LogCapture log;
    Tweens::SetCapacity(2, 1);
    float v[3] = {0, 0, 0};
    // The third tween exceeds the room for two and doubles it. The second sequence below does the
    // same to the room for one.
    for (float& x : v) FloatTween(x, 1, 0.25f);
    Tweens::NewSequence();
    Tweens::NewSequence();
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Tweens: more than 2 tweens at once, room raised to 4"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Tweens: more than 1 sequences at once, room raised to 2"));
    Step();
    // The tween that made the room grow must run like the others.
    EXPECT_EQ(v[2], 1.0f);
    // Leaves plenty of room behind, because the capacity is set by a static call and not on the
    // fixture.
    Tweens::SetCapacity(200, 50);
}

TEST_F(TweenTest, AFreshEngineStartsWithoutTheOldTweens) {
    float x = 0;
    int calls = 0;
    Tween t = FloatTween(x, 10, 1).OnUpdate([&] { ++calls; }).OnKill([&] { ++calls; });
    Step();
    EXPECT_EQ(calls, 1);
    engine.reset();  // no callbacks at shutdown
    EXPECT_EQ(calls, 1);
    // A handle and the static count can still be asked while no engine exists.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    engine = std::make_unique<Engine>();
    float y = 0;
    FloatTween(y, 10, 0.5f);
    Step(2);
    EXPECT_EQ(y, 10.0f);
    // The count has not moved, so the new engine did not pick up the old tween.
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, MissingGetterOrSetterGivesAnInactiveHandle) {
    LogCapture log;
    // An empty function stands for the missing getter. The setter is valid, so the error comes
    // from the getter alone.
    std::function<float()> none;
    Tween t = Tweens::To(
        none, [](float) {}, 1.0f, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.Has(LogLevel::Error, "Tweens: a tween needs both a getter and a setter"));
}

}  // namespace
