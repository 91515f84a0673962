/*
 * Builds sequences of tweens, intervals and callbacks and steps an engine by fixed times to see
 * what each frame does to plain floats and to a list of notes. The tests first fix the layout of
 * the timeline and the order of callbacks, then loops, delays and nesting, and last the ways a
 * sequence ends: finished, completed, killed, or stopped by its target's destruction. A tween that
 * has joined a sequence is driven by it alone, so most checks compare values after a counted
 * number of steps. Nothing moves until the engine is stepped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "support/LogCapture.h"

namespace {

class SequenceTest : public ::testing::Test {
protected:
    // A quarter of a second is exact in binary, so frame times add up without rounding and steps
    // land exactly on the ends of tweens.
    void Step(int frames = 1, float dt = 0.25f) { engine.RunFrames(frames, dt); }
    // The tween keeps the address of the float and reads and writes through it, so the variable
    // must outlive every step in which the tween runs.
    Tween Linear(float& value, float end, float duration) {
        float* v = &value;
        return Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, end, duration).SetEase(Ease::Linear);
    }
    // The name is copied into the callback, while the list is reached through the fixture.
    std::function<void()> Note(std::string name) {
        return [this, name] { notes.push_back(name); };
    }

    // Declared before the engine and so destroyed after it: a callback still held there never
    // outlives the list.
    std::vector<std::string> notes;
    Engine engine;
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsLayTheTimelineOut) {
    float x = 0, y = 0, z = 0;
    // Kept in a handle so that its own elapsed time can be watched while the sequence runs it.
    Tween c = Linear(x, 20, 1);
    Sequence s = Tweens::NewSequence()
                     .Append(Linear(x, 10, 1))
                     .Join(Linear(y, 10, 1))
                     .AppendInterval(0.5f)
                     .Append(c)
                     .Insert(0.5f, Linear(z, 1, 0.5f))
                     .OnComplete(Note("done"));
    // The first two tweens fill 0 to 1 s, the interval reaches 1.5 s and c ends at 2.5 s. The
    // inserted tween lies within 0.5 to 1 s and adds nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    struct Expect {
        int frame;
        float x, y, z;
    };
    const Expect expects[] = {
        {1, 2.5f, 2.5f, 0}, {2, 5, 5, 0},      {3, 7.5f, 7.5f, 0.5f}, {4, 10, 10, 1},
        {6, 10, 10, 1},     {7, 12.5f, 10, 1}, {8, 15, 10, 1},
    };
    int frame = 0;
    for (const Expect& e : expects) {
        // Frames in the table are absolute, so only the difference is stepped: from 4 to 6 is two
        // steps.
        Step(e.frame - frame);
        frame = e.frame;
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_FLOAT_EQ(x, e.x);
        EXPECT_FLOAT_EQ(y, e.y);
        EXPECT_FLOAT_EQ(z, e.z);
        // Tweens in a sequence do not run ahead on their own.
        EXPECT_EQ(c.Elapsed(), frame <= 6 ? 0.0f : 0.25f * (frame - 6));
    }
    // Frame 8 is at 2 s; two more steps reach the end at 2.5 s.
    Step(2);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(notes, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(c.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, CallbacksFireOnceInTimeOrderInTheirFrame) {
    struct Case {
        float dt;
        std::vector<std::string> expected;
    };
    // At 0.25 s a frame, c at 0.5 s falls in frame 2 and e at 1.5 s in frame 6. The tween's end, b
    // and d all lie at 1 s and keep the order in which they were added.
    const Case cases[] = {
        {0.25f, {"a@1", "c@2", "t@4", "b@4", "d@4", "e@6", "done@6"}},
        // One long frame passes everything: still in time order, not in the order added.
        {5.0f, {"a@1", "c@1", "t@1", "b@1", "d@1", "e@1", "done@1"}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> seen;
        int frame = 0;
        auto note = [&](std::string n) {
            return [&seen, &frame, n] { seen.push_back(n + "@" + std::to_string(frame)); };
        };
        float x = 0;
        Tweens::NewSequence()
            .AppendCallback(note("a"))
            .Append(Linear(x, 1, 1).OnComplete(note("t")))
            .AppendCallback(note("b"))
            .InsertCallback(0.5f, note("c"))
            .InsertCallback(1.0f, note("d"))
            .AppendInterval(0.5f)
            .AppendCallback(note("e"))
            .OnComplete(note("done"));
        // The callbacks read this same counter by reference. Ten frames run past the end, so a
        // callback firing twice would show in the list.
        for (frame = 1; frame <= 10; ++frame) engine.Step(k.dt);
        EXPECT_EQ(seen, k.expected) << "dt " << k.dt;
    }
}

TEST_F(SequenceTest, EachStepStartsWhereThePreviousOneEnded) {
    float x = 0;
    // The second tween must take its start value when its turn comes. Read while building, it
    // would be 0, and x would not pass through 5 on the way down.
    Tweens::NewSequence().Append(Linear(x, 10, 0.5f)).Append(Linear(x, 0, 0.5f)).Append(Linear(x, 4, 0.5f));
    Step(2);
    EXPECT_EQ(x, 10.0f);
    Step();
    EXPECT_FLOAT_EQ(x, 5.0f);
    Step();
    EXPECT_EQ(x, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(x, 2.0f);
    Step();
    EXPECT_EQ(x, 4.0f);
}

TEST_F(SequenceTest, DelayAndPrependedIntervalWaitBeforeTheTimeline) {
    float x = 0, y = 0;
    Tweens::NewSequence().Append(Linear(x, 10, 1)).PrependInterval(0.5f);
    Tweens::NewSequence().Append(Linear(y, 10, 1)).SetDelay(0.5f);
    Step(2);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    Step(2);
    // Four frames make 1 s; less the wait of 0.5 s, half of the tween is done in both sequences.
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);
}

TEST_F(SequenceTest, LoopsReplayTheTimeline) {
    struct Case {
        int loops;
        LoopType type;
        int frames;
        float x;
        int callbacks;  // the callback at 0.25 s
        bool active;
    };
    // A yoyo's backward pass does not fire the callback: two passes give one call, three give two.
    // The endless case runs 41 * 0.25 = 10.25 s, ten full passes and a quarter, hence x = 2.5 and
    // 11 calls.
    const Case cases[] = {
        {2, LoopType::Restart, 6, 5.0f, 2, true}, {2, LoopType::Restart, 8, 10.0f, 2, false},
        {2, LoopType::Yoyo, 6, 5.0f, 1, true},    {2, LoopType::Yoyo, 8, 0.0f, 1, false},
        {3, LoopType::Yoyo, 12, 10.0f, 2, false}, {-1, LoopType::Restart, 41, 2.5f, 11, true},
    };
    for (const Case& c : cases) {
        float x = 0;
        int calls = 0, completions = 0;
        Sequence s = Tweens::NewSequence()
                         .Append(Linear(x, 10, 1))
                         .InsertCallback(0.25f, [&] { ++calls; })
                         .SetLoops(c.loops, c.type)
                         .OnComplete([&] { ++completions; });
        Step(c.frames);
        SCOPED_TRACE(testing::Message() << c.loops << " loops, type " << static_cast<int>(c.type));
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_EQ(calls, c.callbacks);
        EXPECT_EQ(s.IsActive(), c.active);
        EXPECT_EQ(completions, c.active ? 0 : 1);
        // The endless sequence would otherwise go on writing to x and calls after this round's
        // locals are gone.
        s.Kill();
    }
}

TEST_F(SequenceTest, KillingASequenceKillsItsTweens) {
    float x = 0;
    int childKills = 0, completions = 0;
    Tween child = Linear(x, 10, 1).OnKill([&] { ++childKills; });
    Sequence s =
        Tweens::NewSequence().Append(child).AppendCallback(Note("end")).OnComplete([&] { ++completions; });
    Step(2);
    s.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(childKills, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(notes.empty());
    Step(4);
    // The value stays where the kill found it, after two steps of 2.5.
    EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(SequenceTest, KillWithCompletingRunsTheRestInOrder) {
    float x = 0;
    Sequence s = Tweens::NewSequence()
                     .Append(Linear(x, 10, 1).OnComplete(Note("tween")))
                     .InsertCallback(0.5f, Note("half"))
                     .AppendCallback(Note("end"))
                     .OnComplete(Note("done"));
    Step();
    // Only 0.25 s have passed, so everything from the callback at 0.5 s onwards is still to run,
    // and runs inside this call.
    s.Kill(true);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(notes, (std::vector<std::string>{"half", "tween", "end", "done"}));
}

TEST_F(SequenceTest, CompleteJumpsACountingSequenceToItsEnd) {
    int shown = 0, updates = 0, completions = 0;
    Sequence s = Tweens::NewSequence()
                     .AppendInterval(0.5f)
                     .Append(Tweens::To([&] { return shown; }, [&](int n) { shown = n; }, 10, 1)
                                 .SetEase(Ease::Linear)
                                 .OnUpdate([&] { ++updates; }))
                     .OnComplete([&] { ++completions; });
    Step(3);
    EXPECT_EQ(shown, 2);  // 2.5, to the even neighbour
    EXPECT_EQ(updates, 2);
    s.Complete();
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, TweensInsideASequenceAreRunOnlyByIt) {
    GameObject* obj = GameObject::Create("o");
    float x = 0;
    Tween child = Linear(x, 10, 1).SetTarget(obj);
    Sequence s = Tweens::NewSequence().Append(child);
    Step();
    // Calls through the child's handle have no effect while it belongs to a sequence, and killing
    // by target does not count it either.
    child.Pause();
    child.Kill();
    child.Complete();
    EXPECT_EQ(Tweens::Kill(obj), 0);
    EXPECT_TRUE(child.IsActive());
    EXPECT_TRUE(child.IsPlaying());
    Step();
    EXPECT_FLOAT_EQ(x, 5.0f);
    s.Pause();
    // The child has no pause of its own here; it reports the state of its sequence.
    EXPECT_FALSE(child.IsPlaying());
}

TEST_F(SequenceTest, RefusesStartedTweensAndRunningSequences) {
    LogCapture log;
    float x = 0, y = 0;
    Tween started = Linear(x, 10, 1);
    // The interval keeps the sequence running after the next step, so that the append that follows
    // meets a running one.
    Sequence s = Tweens::NewSequence().AppendInterval(1);
    Step();
    s.Append(started);
    EXPECT_TRUE(
        log.Has(LogLevel::Warning, "Tweens: a sequence that is running or nested cannot take more tweens"));
    Sequence fresh = Tweens::NewSequence();
    fresh.Append(started);
    EXPECT_TRUE(log.Has(LogLevel::Warning,
                        "Tweens: only a tween that has not started and is in no sequence can join one"));
    Tween free = Linear(y, 10, 1);
    s.Append(free);
    Step();
    // Both run on their own.
    EXPECT_FLOAT_EQ(x, 5.0f);
    // The refused tween began one frame later than the other: one step gives 2.5, two give 5.
    EXPECT_FLOAT_EQ(y, 2.5f);
}

TEST_F(SequenceTest, SequencesNest) {
    float x = 0;
    Sequence inner = Tweens::NewSequence().Append(Linear(x, 10, 0.5f)).Append(Linear(x, 0, 0.5f));
    Tweens::NewSequence().AppendInterval(0.25f).Append(inner).AppendCallback(Note("end"));
    // The first frame is the interval, two climb to 10 and two return to 0, where the callback at
    // 1.25 s fires.
    const float expected[] = {0, 5, 10, 5, 0};
    for (float e : expected) {
        Step();
        EXPECT_FLOAT_EQ(x, e);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"end"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, YoyoLoopOfANestedSequenceRewindsIt) {
    float x = 0;
    Sequence inner = Tweens::NewSequence().Append(Linear(x, 10, 0.5f)).Append(Linear(x, 20, 0.5f));
    Tweens::NewSequence().Append(inner).SetLoops(2, LoopType::Yoyo);
    // The way back runs the inner tweens in reverse order, each down to the value it started from:
    // 20 to 10, then 10 to 0.
    const float expected[] = {5, 10, 15, 20, 15, 10, 5, 0};
    for (float e : expected) {
        Step();
        EXPECT_FLOAT_EQ(x, e);
    }
}

TEST_F(SequenceTest, CallbackThatKillsItsOwnSequenceStopsEverything) {
    float x = 0;
    // Declared before it is assigned because the callback captures it by reference; the handle is
    // read only when the callback fires.
    Sequence s;
    s = Tweens::NewSequence()
            .Append(Linear(x, 10, 1))
            .InsertCallback(0.5f, [&] { s.Kill(); })
            .InsertCallback(0.75f, Note("later"))
            .OnComplete(Note("done"));
    Step(4);
    // The tween had already moved to 0.5 s when the callback killed the sequence, and it is not
    // taken back.
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, CallbackThatCompletesItsOwnSequenceRunsTheRestOnce) {
    float x = 0;
    Sequence s;
    s = Tweens::NewSequence()
            .Append(Linear(x, 10, 1))
            .InsertCallback(0.25f, [&] { s.Complete(); })
            .InsertCallback(0.75f, Note("later"))
            .OnComplete(Note("done"));
    Step();
    EXPECT_EQ(x, 10.0f);
    // The later callback runs within the nested completion, and the step that was under way does
    // not finish the sequence a second time.
    EXPECT_EQ(notes, (std::vector<std::string>{"later", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, CallbackOnlySequenceFinishesInItsFirstFrame) {
    Tweens::NewSequence().AppendCallback(Note("now")).OnComplete(Note("done"));
    // Even with no length at all, the callbacks wait for a step and do not run while the sequence
    // is built.
    EXPECT_TRUE(notes.empty());
    Step();
    EXPECT_EQ(notes, (std::vector<std::string>{"now", "done"}));
}

TEST_F(SequenceTest, DestroyedTargets) {
    // A destroyed step is skipped; the rest of the timeline goes on.
    GameObject* gone = GameObject::Create("gone");
    float x = 0, y = 0;
    int writes = 0;
    Tween lost = Tweens::To([&] { return x; }, [&](float v) { ++writes, x = v; }, 10.0f, 1).SetTarget(gone);
    Tweens::NewSequence().Append(lost).Join(Linear(y, 10, 1)).AppendCallback(Note("end"));
    Step();
    GameObject::Destroy(gone);
    Step(3);
    // One write from the frame before the destruction and none after, although the step still
    // takes up its second of the timeline.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(y, 10.0f);
    EXPECT_EQ(notes, (std::vector<std::string>{"end"}));

    // A sequence whose own target is destroyed stops silently.
    GameObject* owner = GameObject::Create("owner");
    float z = 0;
    Tweens::NewSequence()
        .Append(Linear(z, 10, 1))
        .OnComplete(Note("done"))
        .OnKill(Note("killed"))
        .SetTarget(owner);
    Step();
    GameObject::Destroy(owner);
    Step(4);
    EXPECT_FLOAT_EQ(z, 2.5f);
    // Still the single note from the first half: destroying the owner runs neither the completion
    // nor the kill callback.
    EXPECT_EQ(notes, (std::vector<std::string>{"end"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
