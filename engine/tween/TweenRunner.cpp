/*
 * Plays tweens and sequences by moving each root along its own timeline and writing eased values
 * to its target. A frame goes from FrameUpdate through Update and Advance to Goto, which writes
 * one value for a plain tween or, for a sequence, walks its timeline and calls Goto again for the
 * children. FinishStep then handles complete and kill requests that callbacks left behind. Since a
 * callback may kill the tween being moved, the stepping code remembers the slot's generation and
 * stops once it differs. Killed slots keep their place until the outermost Busy scope ends and
 * Settle recycles them.
 */
#include "engine/tween/TweenRunner.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"  // Scene.h needs it complete
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Frame times are float sums: 0.1 s three times is not exactly 0.3 s. Ends, delays and callback
// times within this slack count as reached.
constexpr double kSlack = 1e-5;
// Length of an endless tween. Infinity minus the slack is still infinity, so Advance can't reach
// the end by comparison and needs no special case.
constexpr double kForever = std::numeric_limits<double>::infinity();
}  // namespace

TweenRunner& TweenRunner::Instance() {
    // Never freed: an engine destroyed during static teardown may still tell it to let go.
    static TweenRunner* runner = new TweenRunner();
    return *runner;
}

// Makes the slots for the default capacities up front: 200 tweens and 50 sequences give 250 slots.
TweenRunner::TweenRunner() {
    SetCapacity(tweenCapacity_, sequenceCapacity_);
}

// ---------------------------------------------------------------------------------------------
// Storage

TweenRunner::Slot* TweenRunner::Find(Tween t) {
    // Generation 0 marks a handle that refers to nothing. Slot generations skip 0 when they wrap,
    // so such a handle can't match one.
    if (t.generation_ == 0 || t.index_ >= slots_.size()) return nullptr;
    Slot* s = slots_[t.index_].get();
    return s->alive && s->generation == t.generation_ ? s : nullptr;
}

const TweenRunner::Slot* TweenRunner::Find(Tween t) const {
    return const_cast<TweenRunner*>(this)->Find(t);
}

// Treats a tween inside a sequence like a dead handle. Operations that look up their tween here,
// such as Kill, Complete and SetPlaying, therefore leave children to their sequence.
TweenRunner::Slot* TweenRunner::FindRoot(Tween t) {
    Slot* s = Find(t);
    return s && s->parent == kNone ? s : nullptr;
}

// Slots are added but not removed, so a smaller capacity only lowers the count at which Allocate
// warns. Slots are held by pointer: a Slot reference kept across a callback stays valid even when
// that callback makes tweens and slots_ grows.
void TweenRunner::SetCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(tweens, 1);
    sequenceCapacity_ = std::max(sequences, 1);
    std::size_t want = static_cast<std::size_t>(tweenCapacity_ + sequenceCapacity_);
    slots_.reserve(want);
    while (slots_.size() < want) {
        free_.push_back(static_cast<uint32_t>(slots_.size()));
        slots_.push_back(std::make_unique<Slot>());
    }
    roots_.reserve(want);
    snapshot_.reserve(want);
}

// Without a current engine nothing is hooked up, and the next Allocate tries again.
void TweenRunner::EnsureAttached() {
    if (engine_) return;
    Engine* e = Engine::Current();
    if (!e) return;
    engine_ = e;
    hookId_ = e->AddHook(FramePhase::Tweens, [] { Instance().FrameUpdate(); });
    e->AddShutdownListener([] { Instance().Detach(); });
}

void TweenRunner::Detach() {
    // The engine is going away with every object the tweens point at: drop them all quietly.
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = *slots_[i];
        // The generation is raised for live slots and carried over the reset below. A plain Slot{}
        // would go back to generation 1, and old handles could match again.
        if (s.alive && ++s.generation == 0) s.generation = 1;
        uint32_t generation = s.generation;
        s = Slot{};
        s.generation = generation;
    }
    free_.clear();
    // Filled from the highest index down, because Allocate takes from the back: slot 0 is handed
    // out first.
    for (uint32_t i = static_cast<uint32_t>(slots_.size()); i-- > 0;) free_.push_back(i);
    // Every slot is already in free_ by now, so an index left here would be freed twice by the
    // next Settle.
    pendingFree_.clear();
    roots_.clear();
    liveTweens_ = liveSequences_ = 0;
    engine_ = nullptr;
    hookId_ = 0;
}

// Takes a free slot or adds one; tweens and sequences share the same pool and differ only in their
// counters. The slot's fields are at their defaults here, because Settle and Detach reset it
// before it becomes free.
uint32_t TweenRunner::Allocate(bool sequence) {
    EnsureAttached();
    int& live = sequence ? liveSequences_ : liveTweens_;
    int& capacity = sequence ? sequenceCapacity_ : tweenCapacity_;
    // The capacity is a warning level, not a limit. It doubles through the reference, so the 201st
    // live tween raises 200 to 400 and the next warning comes at the 401st.
    if (live >= capacity) {
        int grown = capacity * 2;
        if (sequence)
            Log::Warning("Tweens: more than {0} sequences at once, room raised to {1}", capacity, grown);
        else
            Log::Warning("Tweens: more than {0} tweens at once, room raised to {1}", capacity, grown);
        capacity = grown;
    }
    ++live;
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Slot>());
    }
    Slot& s = *slots_[index];
    s.alive = true;
    s.sequence = sequence;
    s.ease = sequence ? Ease::Linear : defaultEase_;
    // Everything starts out as a root. Insert may later give it a parent, and Settle then drops it
    // from this list.
    roots_.push_back(Tween(index, s.generation));
    return index;
}

// Must run only when no tween code is on the stack, since it wipes slots that such code may still
// refer to. Busy ensures this by calling it when depth_ returns to 0, and Insert checks depth_
// itself.
void TweenRunner::Settle() {
    for (uint32_t index : pendingFree_) {
        Slot& s = *slots_[index];
        uint32_t generation = s.generation;
        // The emptied vector goes back into the slot so that its memory serves the next sequence
        // there.
        std::vector<Item> items = std::move(s.items);
        items.clear();
        s = Slot{};
        s.generation = generation;
        s.items = std::move(items);
        free_.push_back(index);
    }
    pendingFree_.clear();
    if (rootsDirty_) {
        // FindRoot fails both for killed tweens and for those that joined a sequence, so both
        // leave the list.
        std::erase_if(roots_, [this](Tween t) { return !FindRoot(t); });
        rootsDirty_ = false;
    }
}

// Only stores the value; nothing is captured or applied until the first step. A negative duration
// becomes 0, which finishes at the first step past the delay.
Tween TweenRunner::Create(std::unique_ptr<TweenValue> value, float duration) {
    uint32_t index = Allocate(false);
    Slot& s = *slots_[index];
    s.value = std::move(value);
    s.duration = std::max(0.0f, duration);
    return Tween(index, s.generation);
}

Sequence TweenRunner::CreateSequence() {
    uint32_t index = Allocate(true);
    return Sequence(index, slots_[index]->generation);
}

// The delay counts once, before the first loop: delay 0.5, duration 2 and 3 loops give 6.5.
double TweenRunner::FullLength(const Slot& s) {
    if (s.loops < 0) return kForever;
    return s.delay + s.duration * s.loops;
}

// A plain tween's loop follows from its position: at 5.5 with delay 0.5 and duration 2 it is
// floor(5 / 2) = 2, counted from 0. A sequence keeps its own counter, because its loops are played
// one by one.
int64_t TweenRunner::CurrentLoop(const Slot& s) {
    if (s.sequence) return s.started ? s.loop : 0;
    double local = s.position - s.delay;
    if (s.duration <= 0 || local <= 0) return 0;
    return static_cast<int64_t>(std::floor(local / s.duration));
}

void TweenRunner::Invoke(Slot& s, std::function<void()> Slot::*callback) {
    // Moved out while it runs: the callback may set a new one (or kill its own tween).
    std::function<void()> fn = std::move(s.*callback);
    s.*callback = nullptr;
    uint32_t generation = s.generation;
    fn();
    // Put back only if the slot was not killed meanwhile and the callback did not set a
    // replacement.
    if (s.generation == generation && !(s.*callback)) s.*callback = std::move(fn);
}

// ---------------------------------------------------------------------------------------------
// Frame update

void TweenRunner::FrameUpdate() {
    if (engine_) Update(engine_->deltaTime(), engine_->unscaledDeltaTime());
}

void TweenRunner::Update(float deltaTime, float unscaledDeltaTime) {
    // A callback that calls Update gets no nested step; snapshot_ is in use by the outer loop.
    if (updating_) return;
    updating_ = true;
    {
        Busy busy(*this);
        // Tweens made by callbacks during this update wait for the next one.
        snapshot_.assign(roots_.begin(), roots_.end());
        for (Tween t : snapshot_) {
            // Looked up again for each entry, because the callback of an earlier tween may have
            // killed this one or put it into a sequence.
            Slot* s = FindRoot(t);
            if (!s) continue;
            // Checked before the playing flag, so that a paused tween whose target is gone is
            // dropped too.
            if (TargetGone(*s)) {
                KillSlot(t.index_, false);
                continue;
            }
            if (!s->playing || s->completed) continue;
            Advance(t.index_, s->ignoreTimeScale ? unscaledDeltaTime : deltaTime);
        }
    }
    updating_ = false;
}

void TweenRunner::Advance(uint32_t index, double dt) {
    Slot& s = *slots_[index];
    uint32_t generation = s.generation;
    double to = s.position + std::max(0.0, dt);
    double full = FullLength(s);
    // Snaps to the exact end: with a length of 0.3, a position of 0.299995 becomes 0.3.
    if (to >= full - kSlack) to = full;
    ++s.busy;
    Goto(index, to, false);
    --s.busy;
    // A kill inside the step has already done the clean-up, and its generation change is seen
    // here.
    if (s.generation != generation) return;
    FinishStep(index);
}

// After a step or a jump: requests made by the tween's own callbacks, then auto-kill.
void TweenRunner::FinishStep(uint32_t index) {
    Slot& s = *slots_[index];
    uint32_t generation = s.generation;
    if (TargetGone(s)) {
        KillSlot(index, false);
        return;
    }
    // Completion comes before the kill, so a Kill with complete asked for from the tween's own
    // callback still writes the end values first.
    if (s.completeRequested) {
        s.completeRequested = false;
        CompleteSlot(index);
        if (s.generation != generation) return;
    }
    if (s.killRequested || (s.completed && s.autoKill)) KillSlot(index, true);
}

void TweenRunner::CompleteSlot(uint32_t index) {
    Slot& s = *slots_[index];
    if (s.busy) {
        s.completeRequested = true;
        return;
    }
    if (TargetGone(s)) {
        KillSlot(index, false);
        return;
    }
    if (s.completed) return;
    // An endless tween completes at the end of its current loop. With duration 2 and no delay,
    // position 5 lies in loop 2, so loops becomes 3 and the jump goes to 6.
    if (s.loops < 0) s.loops = static_cast<int>(CurrentLoop(s) + 1);
    uint32_t generation = s.generation;
    ++s.busy;
    Goto(index, FullLength(s), false);
    --s.busy;
    if (s.generation != generation) return;
    s.completeRequested = false;
    FinishStep(index);
}

void TweenRunner::KillSlot(uint32_t index, bool callbacks) {
    Slot& s = *slots_[index];
    if (!s.alive) return;
    // The slot is marked dead and its generation changed before any callback runs, so an OnKill
    // that uses its own handle finds nothing and can't kill twice.
    s.alive = false;
    if (++s.generation == 0) s.generation = 1;
    (s.sequence ? liveSequences_ : liveTweens_)--;
    pendingFree_.push_back(index);
    if (s.parent == kNone) rootsDirty_ = true;
    // Children go first, so their OnKill callbacks run before the one of the sequence.
    for (const Item& it : s.items)
        if (it.child != kNone) KillSlot(it.child, callbacks);
    if (callbacks && s.onKill) {
        std::function<void()> fn = std::move(s.onKill);
        s.onKill = nullptr;
        fn();
    }
}

// ---------------------------------------------------------------------------------------------
// Moving a tween to a place on its timeline

void TweenRunner::Goto(uint32_t index, double position, bool silent) {
    if (slots_[index]->sequence)
        GotoSequence(index, position, silent);
    else
        GotoTweener(index, position, silent);
}

void TweenRunner::GotoTweener(uint32_t index, double position, bool silent) {
    Slot& s = *slots_[index];
    if (TargetGone(s)) return;
    uint32_t generation = s.generation;
    s.position = position;
    if (position < s.delay - kSlack) {
        // Only a sequence running backwards brings a started tween back before its start.
        if (s.started) {
            s.completed = false;
            s.value->Apply(0);
        }
        return;
    }
    if (!s.started) {
        s.started = true;
        // Runs once, at the first step past the delay rather than at creation, so whatever changed
        // the target before then is taken into account.
        s.value->Capture();
        if (s.generation != generation) return;
    }
    double local = std::max(0.0, position - s.delay);
    double d = s.duration;
    bool yoyo = s.loopType == LoopType::Yoyo;
    // With a finite loop count a zero duration is finished right away, since local is at least 0.
    bool finished = s.loops >= 0 && local >= d * s.loops - kSlack;
    float progress;
    if (finished) {
        // An even number of yoyo loops ends where it began: 2 loops finish at 0, 3 loops at 1.
        progress = yoyo && s.loops % 2 == 0 ? 0.0f : 1.0f;
    } else if (d <= 0) {
        // Only an endless tween without duration gets here; it holds its end value, and the
        // division below is avoided.
        progress = 1;
    } else {
        // For duration 1 and yoyo, local 1.25 gives loop 1 and p 0.25; the odd loop runs back, so
        // progress is 0.75. The ease is applied to the mirrored progress, so the way back retraces
        // the same curve.
        double loop = std::floor(local / d);
        double p = std::min(1.0, (local - loop * d) / d);
        bool back = yoyo && static_cast<int64_t>(loop) % 2 == 1;
        progress = static_cast<float>(back ? 1 - p : p);
    }
    s.value->Apply(EvaluateEase(s.ease, progress));
    if (s.generation != generation) return;
    NotifyStep(s, generation, finished, silent);
}

void TweenRunner::GotoSequence(uint32_t index, double position, bool silent) {
    Slot& s = *slots_[index];
    if (TargetGone(s)) return;
    uint32_t generation = s.generation;
    if (position < s.position) {
        // Backwards only happens inside a parent playing a yoyo loop back: rewind to the start,
        // then replay quietly up to the new place.
        if (s.started) {
            Rewind(index);
            if (s.generation != generation) return;
            s.loop = 0;
        }
        s.position = position;
        if (position <= s.delay + kSlack) return;
        silent = true;
    }
    s.position = position;
    if (position < s.delay - kSlack) return;
    if (!s.started) {
        s.started = true;
        s.loop = 0;
        s.seqTime = 0;
    }
    double local = std::max(0.0, position - s.delay);
    double d = s.duration;
    bool finishing = s.loops >= 0 && local >= d * s.loops - kSlack;
    int64_t targetLoop = 0;
    double loopPosition = 0;
    if (finishing) {
        // At the very end the division would name a loop that does not exist: with duration 2 and
        // 3 loops, local 6 gives loop 3. The end is therefore taken as loop 2 at position 2.
        targetLoop = s.loops - 1;
        loopPosition = d;
    } else if (d > 0) {
        targetLoop = static_cast<int64_t>(std::floor(local / d));
        loopPosition = std::min(d, local - static_cast<double>(targetLoop) * d);
    }
    // A long step plays each loop it passes to its end, so callbacks on the way are not skipped.
    // From loop 0 with duration 1, local 2.3 plays two whole legs and then one to 0.3.
    while (s.loop < targetLoop) {
        RunLeg(index, d, silent);
        if (s.generation != generation || TargetGone(s)) return;
        ++s.loop;
        // Only a restarting loop is rewound. A yoyo leg carries on from where the play head
        // stands.
        if (s.loopType == LoopType::Restart) {
            Rewind(index);
            if (s.generation != generation) return;
        }
    }
    RunLeg(index, loopPosition, silent);
    if (s.generation != generation || TargetGone(s)) return;
    NotifyStep(s, generation, finishing, silent);
}

// Update callback after every step, completion once per finish; a callback may kill or reuse
// the slot, which the generation check notices.
void TweenRunner::NotifyStep(Slot& s, uint32_t generation, bool finished, bool silent) {
    // Moving off the end clears the flag, so a later finish is reported again.
    if (!finished) s.completed = false;
    if (!silent && s.onUpdate) {
        Invoke(s, &Slot::onUpdate);
        if (s.generation != generation) return;
    }
    if (finished && !s.completed) {
        // Set before the callback so that IsComplete is already true inside it. A silent step sets
        // it too, without calling anything.
        s.completed = true;
        if (!silent && s.onComplete) Invoke(s, &Slot::onComplete);
    }
}

void TweenRunner::RunLeg(uint32_t index, double loopPosition, bool silent) {
    Slot& s = *slots_[index];
    // Odd yoyo loops count down from the end: with duration 3, loopPosition 1 means time 2 on the
    // timeline. The play head stands at 3 when the leg begins, so the move goes through Backward.
    bool back = s.loopType == LoopType::Yoyo && s.loop % 2 == 1;
    double to = back ? s.duration - loopPosition : loopPosition;
    if (to >= s.seqTime)
        Forward(index, to, silent);
    else
        Backward(index, to, silent);
}

// Plays the timeline forwards to `to`, stopping at every start, end and callback on the way so
// that things happen in time order: a step starts only after the one before it has ended.
void TweenRunner::Forward(uint32_t index, double to, bool silent) {
    Slot& s = *slots_[index];
    uint32_t generation = s.generation;
    double cursor = s.seqTime;
    for (;;) {
        // Finds the nearest event after the cursor. With one child from 0 to 1 and the next from 1
        // to 2, a move from 0 to 1.5 stops at 1, where the first ends and the second enters at its
        // start, and then at 1.5.
        double stop = to;
        for (const Item& it : s.items) {
            if (it.finished) continue;
            double next = it.child == kNone ? it.start : (it.entered ? it.end : it.enter);
            if (next > cursor + kSlack && next < stop) stop = next;
        }
        bool last = stop >= to;
        s.seqTime = stop;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            Item& it = s.items[i];
            if (it.finished) continue;
            if (it.child == kNone) {
                if (it.start > stop + kSlack) continue;
                it.finished = true;
                if (!silent && it.callback) {
                    // Copied rather than moved out, because the callback is needed again once
                    // Rewind or Backward clears the finished flag.
                    std::function<void()> fn = it.callback;
                    fn();
                    if (s.generation != generation || TargetGone(s)) return;
                }
                continue;
            }
            if (it.enter > stop + kSlack) continue;
            // A child running on past this stop is brought up to date at the last stop only,
            // so that it is written (and its OnUpdate runs) once per frame.
            if (!last && it.entered && it.end > stop + kSlack) continue;
            it.entered = true;
            Slot& c = *slots_[it.child];
            // A child that lost its target counts as finished, and the rest of the sequence plays
            // on.
            if (TargetGone(c)) {
                it.finished = true;
                continue;
            }
            // The child's position includes its delay, so it is measured from start, not enter. It
            // is capped at the child's full length.
            Goto(it.child, std::min(stop - it.start, it.end - it.start), silent);
            if (s.generation != generation || TargetGone(s)) return;
            if (c.completed) it.finished = true;
        }
        if (last) return;
        cursor = stop;
    }
}

// Plays the timeline backwards to `to` (the back half of a yoyo loop): values only, no callbacks.
void TweenRunner::Backward(uint32_t index, double to, bool silent) {
    Slot& s = *slots_[index];
    uint32_t generation = s.generation;
    for (std::size_t i = s.items.size(); i-- > 0;) {
        Item& it = s.items[i];
        if (it.child == kNone) {
            // Callbacks at or after the new place are armed again for the next forward leg.
            if (it.start >= to - kSlack) it.finished = false;
            continue;
        }
        // Children that ended before the new place keep their end values, and those not entered
        // yet have nothing to undo.
        if (!it.entered || it.end < to - kSlack) continue;
        Slot& c = *slots_[it.child];
        Goto(it.child, std::max(0.0, to - it.start), silent);
        if (s.generation != generation) return;
        it.finished = c.completed;
        if (to < it.enter - kSlack) it.entered = false;
    }
    s.seqTime = to;
    s.completed = false;
}

// Back to the start of the timeline for the next loop: children get their start values (latest
// first, so the earliest step's start wins) and every callback may fire again.
void TweenRunner::Rewind(uint32_t index) {
    Slot& s = *slots_[index];
    uint32_t generation = s.generation;
    for (std::size_t i = s.items.size(); i-- > 0;) {
        Item& it = s.items[i];
        it.finished = false;
        if (it.child == kNone || !it.entered) continue;
        it.entered = false;
        Slot& c = *slots_[it.child];
        Goto(it.child, 0.0, true);
        if (s.generation != generation) return;
        // Going to 0 finishes a child without delay or duration all over again, so the flag is
        // cleared by hand; otherwise its OnComplete would not run in the next loop.
        c.completed = false;
    }
    s.seqTime = 0;
    s.completed = false;
}

// ---------------------------------------------------------------------------------------------
// Handle operations

void TweenRunner::SetEase(Tween t, Ease ease) {
    // Allowed inside a sequence, since the ease does not change any times.
    if (Slot* s = Find(t); s && !s->sequence) s->ease = ease;
}

void TweenRunner::SetDelay(Tween t, float seconds) {
    if (Slot* s = EditableForLayout(t, "delay")) s->delay = std::max(0.0f, seconds);
}

void TweenRunner::SetLoops(Tween t, int loops, LoopType type) {
    Slot* s = EditableForLayout(t, "loops");
    if (!s) return;
    // Any negative count means endless and is stored as -1; 0 becomes a single loop.
    if (loops < 0 && loops != -1) loops = -1;
    if (loops == 0) loops = 1;
    s->loops = loops;
    s->loopType = type;
}

// Delay and loops shape a sequence's timeline, which is laid out when a child is added.
TweenRunner::Slot* TweenRunner::EditableForLayout(Tween t, const char* what) {
    Slot* s = Find(t);
    if (!s) return nullptr;
    if (s->parent != kNone) {
        Log::Warning("Tweens: the {0} of a tween inside a sequence cannot change", what);
        return nullptr;
    }
    return s;
}

void TweenRunner::SetOnUpdate(Tween t, std::function<void()> fn) {
    if (Slot* s = Find(t)) s->onUpdate = std::move(fn);
}

void TweenRunner::SetOnComplete(Tween t, std::function<void()> fn) {
    if (Slot* s = Find(t)) s->onComplete = std::move(fn);
}

void TweenRunner::SetOnKill(Tween t, std::function<void()> fn) {
    if (Slot* s = Find(t)) s->onKill = std::move(fn);
}

void TweenRunner::SetTarget(Tween t, const Object* target) {
    Slot* s = Find(t);
    if (!s) return;
    // Kept apart from the reference, because a null reference alone can't tell a tween that has no
    // target from one whose target is gone. Passing null removes the target.
    s->hasTarget = target != nullptr;
    s->target = Ref<const Object>(target);
}

// Read only for roots, as is ignoreTimeScale below. A completed child stays in its slot until its
// sequence is killed.
void TweenRunner::SetAutoKill(Tween t, bool autoKill) {
    if (Slot* s = Find(t)) s->autoKill = autoKill;
}

void TweenRunner::SetIgnoreTimeScale(Tween t, bool ignore) {
    if (Slot* s = Find(t)) s->ignoreTimeScale = ignore;
}

void TweenRunner::Kill(Tween t, bool complete) {
    Slot* s = FindRoot(t);
    if (!s) return;
    Busy busy(*this);
    if (complete) {
        if (s->busy) {
            // Asked from its own callback: finish the step first.
            s->completeRequested = true;
            s->killRequested = true;
            return;
        }
        CompleteSlot(t.index_);
        // Completing may already have killed the tween through auto-kill or a callback.
        if (!FindRoot(t)) return;
    }
    KillSlot(t.index_, true);
}

void TweenRunner::Complete(Tween t) {
    if (!FindRoot(t)) return;
    Busy busy(*this);
    CompleteSlot(t.index_);
}

void TweenRunner::SetPlaying(Tween t, bool playing) {
    if (Slot* s = FindRoot(t)) s->playing = playing;
}

bool TweenRunner::IsActive(Tween t) const {
    return Find(t) != nullptr;
}

// A child plays only while its sequences do. The walk upwards stops at a completed ancestor, and
// the playing flag is taken from the root, the only place where SetPlaying changes it.
bool TweenRunner::IsPlaying(Tween t) const {
    const Slot* s = Find(t);
    if (!s || s->completed) return false;
    while (s->parent != kNone) {
        s = slots_[s->parent].get();
        if (s->completed) return false;
    }
    return s->playing;
}

bool TweenRunner::IsComplete(Tween t) const {
    const Slot* s = Find(t);
    return s && s->completed;
}

// Leaves out the delay but counts all loops played, while Duration gives the length of a single
// loop.
float TweenRunner::Elapsed(Tween t) const {
    const Slot* s = Find(t);
    return s ? static_cast<float>(std::max(0.0, s->position - s->delay)) : 0.0f;
}

float TweenRunner::Duration(Tween t) const {
    const Slot* s = Find(t);
    return s ? static_cast<float>(s->duration) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Sequence building

void TweenRunner::Insert(Sequence q, float time, Tween child, bool join) {
    Slot* s = Find(q);
    Slot* c = Find(child);
    if (!s || !s->sequence || !c) return;
    // The items and the length have to stay fixed once the sequence has started, or once a parent
    // has worked out its own times from them.
    if (s->started || s->parent != kNone) {
        Log::Warning("Tweens: a sequence that is running or nested cannot take more tweens");
        return;
    }
    // A position above 0 means that the child has already used up part of its delay as a root.
    if (c == s || c->parent != kNone || c->started || c->position > 0) {
        Log::Warning("Tweens: only a tween that has not started and is in no sequence can join one");
        return;
    }
    if (c->loops < 0) {
        Log::Warning("Tweens: an endless tween inside a sequence runs once");
        c->loops = 1;
    }
    // Joining reuses the start of the tween inserted last, so both begin together.
    double start = join ? s->lastStart : std::max(0.0f, time);
    Item it;
    // With start 2 and a child of delay 0.5, duration 1 and 3 loops, enter is 2.5 and end is 5.5.
    it.start = start;
    it.enter = start + c->delay;
    it.end = start + FullLength(*c);
    it.child = child.index_;
    c->parent = q.index_;
    rootsDirty_ = true;
    s->lastStart = start;
    s->duration = std::max(s->duration, it.end);
    s->items.push_back(std::move(it));
    // Within an update or callback the enclosing Busy scope does this later.
    if (depth_ == 0) Settle();
}

void TweenRunner::Append(Sequence q, Tween child) {
    Slot* s = Find(q);
    if (s && s->sequence) Insert(q, static_cast<float>(s->duration), child, false);
}

void TweenRunner::AppendInterval(Sequence q, float seconds) {
    Slot* s = Find(q);
    if (!s || !s->sequence || s->started) return;
    // Only the length grows: after 0.5 is added to a length of 2, the next Append starts at 2.5. A
    // join still uses the start of the last tween.
    s->duration += std::max(0.0f, seconds);
}

void TweenRunner::PrependInterval(Sequence q, float seconds) {
    Slot* s = Find(q);
    if (!s || !s->sequence || s->started || seconds <= 0) return;
    for (Item& it : s->items) {
        it.start += seconds;
        it.enter += seconds;
        it.end += seconds;
    }
    // Shifted along with the items so that a later join still lines up with the last tween.
    s->lastStart += seconds;
    s->duration += seconds;
}

void TweenRunner::InsertCallback(Sequence q, float time, std::function<void()> fn, bool append) {
    Slot* s = Find(q);
    if (!s || !s->sequence) return;
    if (s->started) {
        Log::Warning("Tweens: a sequence that is running cannot take more callbacks");
        return;
    }
    Item it;
    // A callback takes no time, so all three are equal. One placed past the end lengthens the
    // sequence, and lastStart stays as it is, so a join still refers to the last tween.
    it.start = it.enter = it.end = append ? s->duration : std::max(0.0f, time);
    it.callback = std::move(fn);
    s->duration = std::max(s->duration, it.start);
    s->items.push_back(std::move(it));
}

// ---------------------------------------------------------------------------------------------
// By target and all

int TweenRunner::KillTarget(const Object* target, bool complete) {
    // A target that is gone also reads as null, so null must not be used for matching.
    if (!target) return 0;
    Busy busy(*this);
    // Works on a copy, because callbacks may add to roots_ while this runs. Tweens they make are
    // not in the copy and are left alone.
    std::vector<Tween> list = roots_;
    int n = 0;
    for (Tween t : list) {
        Slot* s = FindRoot(t);
        if (!s || !s->hasTarget || s->target.get() != target) continue;
        ++n;
        Kill(t, complete);
    }
    return n;
}

int TweenRunner::CompleteTarget(const Object* target) {
    if (!target) return 0;
    Busy busy(*this);
    std::vector<Tween> list = roots_;
    int n = 0;
    for (Tween t : list) {
        Slot* s = FindRoot(t);
        // Tweens that are complete but kept alive are neither completed again nor counted.
        if (!s || !s->hasTarget || s->target.get() != target || s->completed) continue;
        ++n;
        Complete(t);
    }
    return n;
}

bool TweenRunner::HasTarget(const Object* target) const {
    if (!target) return false;
    for (Tween t : roots_) {
        const Slot* s = Find(t);
        // The list may still hold killed tweens or adopted children until Settle runs, hence the
        // checks.
        if (s && s->parent == kNone && s->hasTarget && s->target.get() == target) return true;
    }
    return false;
}

int TweenRunner::KillAll(bool complete) {
    Busy busy(*this);
    std::vector<Tween> list = roots_;
    int n = 0;
    for (Tween t : list) {
        // Skips entries that the callbacks of earlier kills have already removed, so the count
        // covers only those handled here.
        if (!FindRoot(t)) continue;
        ++n;
        Kill(t, complete);
    }
    return n;
}
