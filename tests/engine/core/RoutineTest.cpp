/*
 * Tests coroutines that belong to a component and are resumed by the engine's scheduler once a
 * frame, between OnFrame and OnLateFrame. The small routines at the top write into the same list
 * as the Probe that owns them, with the frame number attached, so one comparison shows both order
 * and timing. StartRoutine runs a body up to its first suspension, and each Step then carries the
 * suspended ones on. FrameGuard shows when a suspended routine's memory is really released, which
 * the tests on stopping, destruction and shutdown depend on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "support/LogCapture.h"

namespace {

// The expected frames of the timed waits below follow from this length.
constexpr float kDt = 0.02f;

// Records lifecycle calls and routine steps into one list, so their order in a frame shows.
class Probe : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void(Probe*)> onFrame;
    // Lets a routine find its own handle. It is empty until the test stores what StartRoutine
    // returned, so a routine may read it only after its first suspension.
    RoutineHandle handle;

    // The entry ends in the current frame number, as in "step0@0"; 0 means before the first Step.
    // Without a list nothing is recorded, which the tests that only watch a frame number rely on.
    void Note(const std::string& s) {
        if (log) log->push_back(s + "@" + std::to_string(Time::frameCount()));
    }

protected:
    void OnFrame() override {
        Note("OnFrame");
        if (onFrame) onFrame(this);
    }
    void OnLateFrame() override { Note("OnLateFrame"); }
};

// Sets a flag when the frame holding it is destroyed.
struct FrameGuard {
    // Points at a flag of the test, which must outlive the routine that holds the guard.
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Suspends count times and so runs in count + 1 pieces: with 2 it notes step0, step1 and end in
// three different frames.
Routine Steps(Probe* p, int count) {
    for (int i = 0; i < count; ++i) {
        p->Note("step" + std::to_string(i));
        co_await NextFrame{};
    }
    p->Note("end");
}

// Has no way to finish by itself, so the flag turns true only when the suspended routine is
// destroyed from outside.
Routine Guarded(Probe* p, bool* destroyed) {
    FrameGuard guard{destroyed};
    for (int i = 0;; ++i) {
        p->Note("tick" + std::to_string(i));
        co_await NextFrame{};
    }
}

// The waiter is taken by value and so lives in the coroutine's own frame for the whole wait; a
// reference to a caller's temporary would dangle after the first suspension.
template <class Waiter>
Routine WaitThenMark(Waiter waiter, int64_t* resumedAt) {
    co_await waiter;
    *resumedAt = Time::frameCount();
}

Routine Inner(Probe* p, bool suspend) {
    p->Note("inner start");
    if (suspend) co_await NextFrame{};
    p->Note("inner end");
}

// Awaiting Inner starts it at once, and Outer goes on as soon as Inner ends, without losing a
// frame in between.
Routine Outer(Probe* p, bool suspend) {
    p->Note("outer start");
    co_await Inner(p, suspend);
    p->Note("outer end");
    co_await NextFrame{};
    p->Note("outer last");
}

Routine Throws(Probe* p) {
    // Suspends first so that the exception arises while the scheduler resumes the routine, not
    // inside StartRoutine.
    co_await NextFrame{};
    p->Note("throwing");
    throw std::runtime_error("boom");
}

Routine CatchesInner(Probe* p) {
    try {
        // The exception from the inner routine comes out of this co_await, one frame after it was
        // started.
        co_await Throws(p);
    } catch (const std::exception& e) {
        p->Note(std::string("caught ") + e.what());
    }
}

Routine StopsSelfThenWaits(Probe* p) {
    co_await NextFrame{};
    // A running body cannot be torn down under itself, so it goes on to the next co_await and ends
    // there.
    p->StopRoutine(p->handle);
    p->Note("after stop");
    co_await NextFrame{};
    p->Note("never");
}

Routine StopsOther(Probe* p, RoutineHandle other) {
    co_await NextFrame{};
    // The probe passed in must own the other routine, since StopRoutine ignores handles of another
    // component.
    p->StopRoutine(other);
    p->Note("stopped other");
}

Routine StartsAnother(Probe* p) {
    co_await NextFrame{};
    // Adds a routine while the scheduler is in the middle of resuming others.
    p->StartRoutine(Steps(p, 1));
}

Routine DeactivatesOwner(Probe* p, bool* destroyed) {
    FrameGuard guard{destroyed};
    co_await NextFrame{};
    // Stops this very routine through its owner; the guard is released at the suspension below,
    // not here.
    p->gameObject()->SetActive(false);
    p->Note("still running");
    co_await NextFrame{};
    p->Note("never");
}

class RoutineTest : public ::testing::Test {
protected:
    Probe* MakeProbe(const std::string& name = "probe") {
        GameObject* go = GameObject::Create(name);
        Probe* p = go->AddComponent<Probe>();
        p->log = &log;
        return p;
    }
    // Declared before the engine, so the list outlives the probes that point to it.
    std::vector<std::string> log;
    Engine engine;
};

TEST_F(RoutineTest, BodyRunsInsideStartThenResumesAfterUpdateOfLaterFrames) {
    Probe* p = MakeProbe();
    p->StartRoutine(Steps(p, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"step0@0"}));
    engine.Step(kDt);
    engine.Step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"step0@0", "OnFrame@1", "step1@1", "OnLateFrame@1", "OnFrame@2",
                                             "end@2", "OnLateFrame@2"}));
    // Finished routines are removed from the scheduler, not kept as done.
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, RoutineStartedDuringAFrameWaitsForTheNextOne) {
    Probe* p = MakeProbe();
    p->onFrame = [](Probe* self) {
        // OnFrame runs ahead of the frame's resume pass, so the new routine could be resumed in
        // the same frame; "end" must still come only in frame 2.
        if (Time::frameCount() == 1) self->StartRoutine(Steps(self, 1));
    };
    engine.Step(kDt);
    engine.Step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"OnFrame@1", "step0@1", "OnLateFrame@1", "OnFrame@2", "end@2",
                                             "OnLateFrame@2"}));
}

TEST_F(RoutineTest, EachWaitResumesInTheExpectedFrame) {
    struct Case {
        const char* name;
        std::function<Routine(int64_t*)> make;
        int64_t frame;  // 0: inside StartRoutine
    };
    // A wait ends in the first frame where enough time has passed: for 0.05 the sums are 0.02,
    // 0.04, 0.06, so frame 3, and 0.06 is met in frame 3 as well. WaitSeconds 0 still costs one
    // frame, while WaitFrames 0 and a condition that already holds do not suspend at all.
    const std::vector<Case> cases = {
        {"NextFrame", [](int64_t* f) { return WaitThenMark(NextFrame{}, f); }, 1},
        {"WaitSeconds 0", [](int64_t* f) { return WaitThenMark(WaitSeconds{0}, f); }, 1},
        {"WaitSeconds 0.05", [](int64_t* f) { return WaitThenMark(WaitSeconds{0.05f}, f); }, 3},
        {"WaitSeconds 0.06", [](int64_t* f) { return WaitThenMark(WaitSeconds{0.06f}, f); }, 3},
        {"WaitFrames 3", [](int64_t* f) { return WaitThenMark(WaitFrames{3}, f); }, 3},
        {"WaitFrames 0", [](int64_t* f) { return WaitThenMark(WaitFrames{0}, f); }, 0},
        {"WaitUntil true", [](int64_t* f) { return WaitThenMark(WaitUntil{[] { return true; }}, f); }, 0},
        {"WaitUntil frame 4",
         [](int64_t* f) { return WaitThenMark(WaitUntil{[] { return Time::frameCount() >= 4; }}, f); }, 4},
        {"WaitWhile frame < 2",
         [](int64_t* f) { return WaitThenMark(WaitWhile{[] { return Time::frameCount() < 2; }}, f); }, 2},
    };
    for (const Case& c : cases) {
        // A new engine for each case starts the frame count at 0 again, which the expected numbers
        // depend on.
        Engine local;
        Probe* p = GameObject::Create("p")->AddComponent<Probe>();
        int64_t resumed = -1;
        p->StartRoutine(c.make(&resumed));
        // The limit ends the loop when a wait never finishes; resumed then stays -1 and the check
        // names the case.
        for (int i = 0; i < 6 && resumed < 0; ++i) local.Step(kDt);
        EXPECT_EQ(resumed, c.frame) << c.name;
    }
}

TEST_F(RoutineTest, PausedTimeDoesNotAdvanceWaitSeconds) {
    Probe* p = MakeProbe();
    int64_t resumed = -1;
    // Frames are still counted while scaled time stands still, so the ten frames add nothing to
    // the wait and it ends in frame 11, the first one with time in it.
    engine.SetTimeScale(0);
    p->StartRoutine(WaitThenMark(WaitSeconds{0.01f}, &resumed));
    engine.RunFrames(10, kDt);
    EXPECT_EQ(resumed, -1);
    engine.SetTimeScale(1);
    engine.Step(kDt);
    EXPECT_EQ(resumed, 11);
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndCallerGoesOnInTheFrameItEnds) {
    Probe* p = MakeProbe();
    p->StartRoutine(Outer(p, true));
    engine.RunFrames(2, kDt);
    // Drops the probe's OnFrame and OnLateFrame entries, leaving only what the routines noted.
    std::erase_if(log, [](const std::string& s) { return s.rfind("On", 0) == 0; });
    EXPECT_EQ(log, (std::vector<std::string>{"outer start@0", "inner start@0", "inner end@1", "outer end@1",
                                             "outer last@2"}));

    log.clear();
    // With no suspension inside Inner, everything up to Outer's own NextFrame runs within
    // StartRoutine, so all four entries carry frame 2.
    p->StartRoutine(Outer(p, false));
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer start@2", "inner start@2", "inner end@2", "outer end@2"}));
}

TEST_F(RoutineTest, ExceptionsReachTheAwaitingRoutineOrAreLogged) {
    LogCapture logs;
    Probe* p = MakeProbe();
    p->StartRoutine(CatchesInner(p));
    engine.Step(kDt);
    EXPECT_NE(std::find(log.begin(), log.end(), "caught boom@1"), log.end());
    EXPECT_EQ(logs.CountLevel(LogLevel::Error), 0);

    // Nobody awaits this one, so its exception ends in the log and the routine is dropped, while
    // the engine keeps running.
    p->StartRoutine(Throws(p));
    engine.Step(kDt);
    // The type name of an unregistered component is its compiler name.
    ASSERT_EQ(logs.CountLevel(LogLevel::Exception), 1);
    EXPECT_TRUE(logs.HasPrefix(LogLevel::Exception, "Routine of probe "));
    EXPECT_TRUE(logs.lines.back().second.ends_with("Probe stopped by an exception: boom"));
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, OwnerDisabledOrDestroyedStopsTheRoutineAndFreesItsFrame) {
    struct Case {
        const char* name;
        std::function<void(Probe*)> stop;
        bool canComeBack;  // the owner still exists and is switched on again
    };
    const std::vector<Case> cases = {
        {"object deactivated", [](Probe* p) { p->gameObject()->SetActive(false); }, true},
        {"parent deactivated", [](Probe* p) { p->gameObject()->parent()->SetActive(false); }, true},
        {"component disabled", [](Probe* p) { p->SetEnabled(false); }, true},
        {"object destroyed", [](Probe* p) { GameObject::Destroy(p->gameObject()); }, false},
        {"component destroyed", [](Probe* p) { GameObject::Destroy(p); }, false},
        {"parent destroyed immediately",
         [](Probe* p) { GameObject::DestroyImmediate(p->gameObject()->parent()); }, false},
        {"StopAllRoutines", [](Probe* p) { p->StopAllRoutines(); }, true},
    };
    for (const Case& c : cases) {
        Engine local;
        std::vector<std::string> steps;
        GameObject* parent = GameObject::Create("parent");
        Probe* p = GameObject::Create("p", parent)->AddComponent<Probe>();
        p->log = &steps;
        // In the destroy cases p dangles after stop, so afterwards the probe's existence is asked
        // of this handle.
        Ref<Probe> alive = p;
        bool destroyed = false;
        p->StartRoutine(Guarded(p, &destroyed));
        local.Step(kDt);
        c.stop(p);
        // Checked before any further step: these stops happen between frames and must free the
        // routine at once.
        EXPECT_TRUE(destroyed) << c.name;
        if (c.canComeBack) {
            // Switches everything on again whichever case turned it off. A stopped routine must
            // not come back with its owner, so no tick2 may appear.
            parent->SetActive(true);
            p->gameObject()->SetActive(true);
            p->SetEnabled(true);
        }
        local.RunFrames(3, kDt);
        std::erase_if(steps, [](const std::string& s) { return s.rfind("On", 0) == 0; });
        EXPECT_EQ(steps, (std::vector<std::string>{"tick0@0", "tick1@1"})) << c.name;
        EXPECT_EQ(local.routines().count(), 0u) << c.name;
        EXPECT_EQ(alive.get() != nullptr, c.canComeBack) << c.name;
    }
}

TEST_F(RoutineTest, DestroyDuringAFrameStopsAtTheEndOfThatFrame) {
    Probe* p = MakeProbe();
    bool destroyed = false;
    p->StartRoutine(Guarded(p, &destroyed));
    p->onFrame = [](Probe* self) {
        if (Time::frameCount() == 2) GameObject::Destroy(self->gameObject());
    };
    engine.RunFrames(3, kDt);
    EXPECT_TRUE(destroyed);
    std::erase_if(log, [](const std::string& s) { return s.rfind("On", 0) == 0; });
    // A destroyed owner's routine no longer resumes, even within the frame of the Destroy call.
    EXPECT_EQ(log, (std::vector<std::string>{"tick0@0", "tick1@1"}));
}

TEST_F(RoutineTest, RoutinesStoppingThemselvesOrOthersWhileTheSchedulerRuns) {
    Probe* p = MakeProbe();
    // The body suspends at once, so the handle is stored here before frame 1 makes the routine
    // read it.
    p->handle = p->StartRoutine(StopsSelfThenWaits(p));
    bool victimFreed = false;
    Probe* q = MakeProbe("q");
    RoutineHandle victim = q->StartRoutine(Guarded(q, &victimFreed));
    // Started after the victim, so the victim has already run in frame 1.
    q->StartRoutine(StopsOther(q, victim));
    p->StartRoutine(StartsAnother(p));
    // Removes tick0@0, written when the victim was started.
    log.clear();
    engine.RunFrames(3, kDt);
    std::erase_if(log, [](const std::string& s) { return s.rfind("On", 0) == 0; });
    // Within frame 1 the routines resume in the order they were started. The one added during that
    // pass notes step0 at once but ends only in frame 2.
    EXPECT_EQ(log,
              (std::vector<std::string>{"after stop@1", "tick1@1", "stopped other@1", "step0@1", "end@2"}));
    EXPECT_TRUE(victimFreed);
    EXPECT_FALSE(p->IsRoutineRunning(p->handle));
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, RoutineDeactivatingItsOwnerEndsAtItsNextSuspension) {
    Probe* p = MakeProbe();
    bool destroyed = false;
    p->StartRoutine(DeactivatesOwner(p, &destroyed));
    engine.Step(kDt);
    EXPECT_TRUE(destroyed);
    p->gameObject()->SetActive(true);
    engine.RunFrames(2, kDt);
    std::erase_if(log, [](const std::string& s) { return s.rfind("On", 0) == 0; });
    EXPECT_EQ(log, (std::vector<std::string>{"still running@1"}));
}

TEST_F(RoutineTest, StopRoutineOnlyStopsTheCallersOwnRoutines) {
    Probe* p = MakeProbe("p");
    Probe* q = MakeProbe("q");
    bool freed = false;
    RoutineHandle h = p->StartRoutine(Guarded(p, &freed));
    // The handle belongs to p, so the call through q changes nothing.
    q->StopRoutine(h);
    EXPECT_TRUE(p->IsRoutineRunning(h));
    p->StopRoutine(h);
    EXPECT_TRUE(freed);
    EXPECT_FALSE(p->IsRoutineRunning(h));
    p->StopRoutine(h);  // already stopped: nothing
}

TEST_F(RoutineTest, StartingOnAnInactiveOrDisabledComponentIsRefused) {
    LogCapture logs;
    Probe* p = MakeProbe("sleepy");
    p->gameObject()->SetActive(false);
    // Steps only builds the routine. A refused start never enters its body, so step0 is missing
    // and the returned handle is empty.
    RoutineHandle h = p->StartRoutine(Steps(p, 1));
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(logs.HasPrefix(LogLevel::Error, "Cannot start a routine on sleepy"));
    p->gameObject()->SetActive(true);
    p->SetEnabled(false);
    EXPECT_FALSE(p->StartRoutine(Steps(p, 1)));
}

TEST_F(RoutineTest, EngineShutdownFreesSuspendedFrames) {
    // Lives outside the block, because it is written while the engine in there is being destroyed.
    bool destroyed = false;
    {
        Engine local;
        Probe* p = GameObject::Create("p")->AddComponent<Probe>();
        p->StartRoutine(Guarded(p, &destroyed));
        local.Step(kDt);
    }
    EXPECT_TRUE(destroyed);
}

}  // namespace
