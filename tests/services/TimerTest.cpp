/*
 * Tests timers that wait for seconds of game time or for a number of frames, run a callback and
 * then give their object back to the pool. Frames pass only when a test steps the engine, so the
 * firing moment can be checked to the frame. Pool and timers work together: a timer comes from the
 * pool when started and is parked in the folder named Timer when done. The pool is shared between
 * tests and is therefore cleared around each one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "services/PoolManager.h"
#include "services/ServiceComponents.h"
#include "services/Timer.h"
#include "support/LogCapture.h"

namespace {

constexpr float kDt = 1.0f / 60;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterServiceComponents();
        Assets::SetProvider(nullptr);  // the game's own assets, with templates/Timer.json
        PoolManager::Instance().Clear();
    }
    void TearDown() override { PoolManager::Instance().Clear(); }
    // Null as long as the pool has no root or nothing has been parked under this name.
    GameObject* Folder() {
        GameObject* root = PoolManager::Instance().root();
        return root ? root->Find("Timer") : nullptr;
    }
    Engine engine;
};

TEST_F(TimerTest, ZeroSecondsRunsInTheNextFrameNotInsideTheCall) {
    int64_t calledAt = -1;
    Timer* t = Timer::StartSecondsTimer(0, [&] { calledAt = Time::frameCount(); });
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(calledAt, -1);
    engine.Step(kDt);
    // The first step of a new engine is frame 1.
    EXPECT_EQ(calledAt, 1);
}

TEST_F(TimerTest, TimersStartedTogetherFireInDelayOrderWhenTheirTimeIsReached) {
    std::vector<std::string> fired;
    std::vector<float> at;
    Timer::StartSecondsTimer(2.0f, [&] {
        fired.push_back("2s");
        at.push_back(Time::time());
    });
    Timer::StartSecondsTimer(1.5f, [&] {
        fired.push_back("1.5s");
        at.push_back(Time::time());
    });
    engine.RunSeconds(2.5f, kDt);
    ASSERT_EQ(fired, (std::vector<std::string>{"1.5s", "2s"}));
    // Each in the first frame whose game time reaches the delay.
    EXPECT_GE(at[0], 1.5f - 1e-4f);
    // One frame earlier the time was still below the delay, so the timer was not a frame late. The
    // small tolerance in the lower bounds allows for rounding when many steps of 1/60 are added
    // up.
    EXPECT_LT(at[0] - kDt, 1.5f);
    EXPECT_GE(at[1], 2.0f - 1e-4f);
    EXPECT_LT(at[1] - kDt, 2.0f);
}

TEST_F(TimerTest, TimerObjectGoesBackToThePoolAndIsReused) {
    // A timer may be started without a callback; it still waits and returns to the pool.
    Timer* first = Timer::StartSecondsTimer(0.1f, nullptr);
    Timer* second = Timer::StartSecondsTimer(0.1f, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->gameObject(), second->gameObject());  // both in flight at once
    EXPECT_TRUE(first->gameObject()->activeInHierarchy());
    // About 12 frames, enough for a delay of 0.1 seconds, which takes about 6.
    engine.RunSeconds(0.2f, kDt);
    GameObject* obj = first->gameObject();
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(obj->parent(), Folder());
    EXPECT_EQ(engine.routines().count(), 0u);

    bool called = false;
    Timer* again = Timer::StartSecondsTimer(0.1f, [&] { called = true; });
    EXPECT_EQ(again, first);  // the oldest parked timer
    EXPECT_TRUE(obj->activeInHierarchy());
    engine.RunSeconds(0.2f, kDt);
    EXPECT_TRUE(called);
}

TEST_F(TimerTest, FramesTimerCountsFramesAndRunsAtOnceForZero) {
    int64_t calledAt = -1;
    Timer::StartFramesTimer(3, [&] { calledAt = Time::frameCount(); });
    engine.RunFrames(2, kDt);
    EXPECT_EQ(calledAt, -1);
    engine.Step(kDt);
    EXPECT_EQ(calledAt, 3);

    bool now = false;
    // Unlike zero seconds, zero frames runs the callback inside the call. The returned timer is
    // then already parked and may be handed out to the next caller.
    Timer* t = Timer::StartFramesTimer(0, [&] { now = true; });
    EXPECT_TRUE(now);
    EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_EQ(t->gameObject()->parent(), Folder());
}

TEST_F(TimerTest, PausedGameTimeHoldsSecondsTimersButNotFrameTimers) {
    bool seconds = false, frames = false;
    engine.SetTimeScale(0);
    Timer::StartSecondsTimer(0.05f, [&] { seconds = true; });
    Timer::StartFramesTimer(2, [&] { frames = true; });
    engine.RunFrames(10, kDt);
    EXPECT_FALSE(seconds);
    EXPECT_TRUE(frames);
    engine.SetTimeScale(1);
    // Four frames are about 0.067 seconds, just over the delay of 0.05. The ten frames at time
    // scale 0 counted for nothing.
    engine.RunFrames(4, kDt);
    EXPECT_TRUE(seconds);
}

TEST_F(TimerTest, ThrowingCallbackLeavesItsObjectOutsideThePool) {
    LogCapture logs;
    Timer* t = Timer::StartSecondsTimer(0, [] { throw std::runtime_error("bad step"); });
    engine.Step(kDt);
    EXPECT_TRUE(logs.Has(LogLevel::Exception, "Routine of Timer Timer stopped by an exception: bad step"));
    // The callback runs before the object is parked, so the exception ends the routine ahead of
    // that step and the object stays active without a parent.
    EXPECT_TRUE(t->gameObject()->activeSelf());
    EXPECT_EQ(t->gameObject()->parent(), nullptr);
    // The next timer does not get it.
    EXPECT_NE(Timer::StartSecondsTimer(0, nullptr), t);
}

TEST_F(TimerTest, InternalVariantsRunOnTheGivenTimer) {
    GameObject* host = GameObject::Create("host");
    // Added to an ordinary object that did not come from the pool. The internal call uses this
    // very timer instead of fetching one.
    Timer* own = host->AddComponent<Timer>();
    bool called = false;
    EXPECT_EQ(own->StartSecondsTimerInternal(0, [&] { called = true; }), own);
    engine.Step(kDt);
    EXPECT_TRUE(called);
    // Like every timer, it gives its object to the pool when done.
    EXPECT_EQ(host->parent(), Folder());
}

}  // namespace

namespace {

TEST_F(TimerTest, RunningTimerSurvivesASceneChange) {
    int calls = 0;
    Timer::StartSecondsTimer(0.5f, [&] { ++calls; });
    // Lets the timer get going before the scene is replaced. A count of 1 afterwards means it was
    // neither lost nor started again.
    engine.Step(kDt);
    engine.ReplaceScenes("Game");
    engine.RunSeconds(1.0f, kDt);
    EXPECT_EQ(calls, 1);
}

}  // namespace
