#pragma once
// Storage and clock of every tween and sequence (the handles and Tweens call into it).
// Slots are recycled: a killed tween's slot returns to the free list once no tween update or
// callback is running, and its generation changes at the kill so that old handles go quiet.
// Runs on the engine's FramePhase::Tweens hook; attaches to Engine::Current() when the first
// tween is made and lets go (dropping every tween without callbacks) when that engine shuts down.
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEase.h"
#include "engine/tween/TweenValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Engine;

class TweenRunner {
  public:
    static TweenRunner& Instance();

    Tween Create(std::unique_ptr<TweenValue> value, float duration);
    Sequence CreateSequence();

    // One step of every running tween; the engine hook calls FrameUpdate with the frame's times.
    void Update(float deltaTime, float unscaledDeltaTime);
    void FrameUpdate();

    // Handle operations; a dead handle is ignored.
    void SetEase(Tween t, Ease ease);
    void SetDelay(Tween t, float seconds);
    void SetLoops(Tween t, int loops, LoopType type);
    void SetOnUpdate(Tween t, std::function<void()> fn);
    void SetOnComplete(Tween t, std::function<void()> fn);
    void SetOnKill(Tween t, std::function<void()> fn);
    void SetTarget(Tween t, const Object* target);
    void SetAutoKill(Tween t, bool autoKill);
    void SetIgnoreTimeScale(Tween t, bool ignore);
    void Kill(Tween t, bool complete);
    void Complete(Tween t);
    void SetPlaying(Tween t, bool playing);
    bool IsActive(Tween t) const;
    bool IsPlaying(Tween t) const;
    bool IsComplete(Tween t) const;
    float Elapsed(Tween t) const;
    float Duration(Tween t) const;

    // Sequence building.
    void Insert(Sequence s, float time, Tween child, bool join);
    void Append(Sequence s, Tween child);
    void AppendInterval(Sequence s, float seconds);
    void PrependInterval(Sequence s, float seconds);
    void InsertCallback(Sequence s, float time, std::function<void()> fn, bool append);

    // Root tweens by target (tweens inside a sequence go with their sequence).
    int KillTarget(const Object* target, bool complete);
    int CompleteTarget(const Object* target);
    bool HasTarget(const Object* target) const;
    int KillAll(bool complete);

    void SetCapacity(int tweens, int sequences);
    int ActiveCount() const { return liveTweens_ + liveSequences_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
    Ease DefaultEase() const { return defaultEase_; }

  private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Item {
        double start = 0;  // place on the sequence's timeline
        double enter = 0;  // start plus the child's delay: when it starts running
        double end = 0;    // start plus the child's whole length (equal to start for callbacks)
        uint32_t child = kNone;
        std::function<void()> callback;
        bool entered = false;
        bool finished = false;  // callbacks: fired in this pass
    };

    struct Slot {
        uint32_t generation = 1;
        bool alive = false;
        bool sequence = false;
        uint32_t parent = kNone;

        Ease ease = Ease::OutQuad;
        double duration = 0;
        double delay = 0;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        bool autoKill = true;
        bool ignoreTimeScale = false;
        bool playing = true;
        bool hasTarget = false;
        Ref<const Object> target;
        std::function<void()> onUpdate, onComplete, onKill;
        std::unique_ptr<TweenValue> value;
        std::vector<Item> items;
        double lastStart = 0;

        double position = 0;  // on its own timeline, delay included
        bool started = false;
        bool completed = false;
        int64_t loop = 0;    // sequences: the loop being played
        double seqTime = 0;  // sequences: play head within the loop's timeline
        int busy = 0;        // being advanced: a Complete from its callbacks waits for the step
        bool completeRequested = false;
        bool killRequested = false;
    };

    // Keeps slots from being recycled while tween code or callbacks run.
    struct Busy {
        explicit Busy(TweenRunner& r) : runner(r) { ++runner.depth_; }
        ~Busy() {
            if (--runner.depth_ == 0) runner.Settle();
        }
        TweenRunner& runner;
    };

    TweenRunner();
    Slot* Find(Tween t);
    const Slot* Find(Tween t) const;
    Slot* FindRoot(Tween t);
    uint32_t Allocate(bool sequence);
    void EnsureAttached();
    void Detach();
    void Settle();
    bool TargetGone(const Slot& s) const { return s.hasTarget && !s.target.get(); }
    static double FullLength(const Slot& s);
    static int64_t CurrentLoop(const Slot& s);

    void Advance(uint32_t index, double dt);
    void CompleteSlot(uint32_t index);
    void FinishStep(uint32_t index);
    void KillSlot(uint32_t index, bool callbacks);
    void Goto(uint32_t index, double position, bool silent);
    void GotoTweener(uint32_t index, double position, bool silent);
    void GotoSequence(uint32_t index, double position, bool silent);
    void RunLeg(uint32_t index, double loopPosition, bool silent);
    void Forward(uint32_t index, double to, bool silent);
    void Backward(uint32_t index, double to, bool silent);
    void Rewind(uint32_t index);
    void Invoke(Slot& s, std::function<void()> Slot::*callback);
    void NotifyStep(Slot& s, uint32_t generation, bool finished, bool silent);
    Slot* EditableForLayout(Tween t, const char* what);

    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingFree_;
    std::vector<Tween> roots_;
    std::vector<Tween> snapshot_;
    bool rootsDirty_ = false;
    bool updating_ = false;
    int depth_ = 0;
    int liveTweens_ = 0, liveSequences_ = 0;
    int tweenCapacity_ = 200, sequenceCapacity_ = 50;
    Ease defaultEase_ = Ease::OutQuad;

    Engine* engine_ = nullptr;
    int hookId_ = 0;
};
