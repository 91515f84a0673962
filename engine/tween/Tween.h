#pragma once
// Handles to tweens and sequences. The tween itself lives in the tween runner; a handle is an id
// with a generation, so it is cheap to copy and safe to keep: once its tween has finished, been
// killed or its storage reused, every call on the handle does nothing (IsActive() is false).
//
// A tween waits its delay, then captures its start from the property and runs for its duration,
// once per loop. Finished tweens are killed automatically (SetAutoKill(false) keeps them).
// A tween with a target (SetTarget) stops silently when the target is destroyed: from then on
// neither its setter nor any of its callbacks (not even OnKill) is called.
#include "engine/tween/TweenEase.h"

#include <cstdint>
#include <functional>

class Object;
class TweenRunner;

enum class LoopType {
    Restart,  // every loop runs from the start to the end
    Yoyo,     // loops go forth and back by turns
};

class Tween {
public:
    Tween() = default;

    // Settings return the handle for chaining. Set them before the tween joins a sequence:
    // a sequence lays out its timeline when the tween is added.
    Tween SetEase(Ease ease);
    Tween SetDelay(float seconds);
    // loops: how many times it runs; -1 runs forever (inside a sequence it counts as 1).
    Tween SetLoops(int loops, LoopType type = LoopType::Restart);
    // Every time the tween writes its property (every frame while it runs).
    Tween OnUpdate(std::function<void()> fn);
    // When the tween reaches its end (by playing or by Complete); not when killed without completing.
    Tween OnComplete(std::function<void()> fn);
    // When the tween is killed, by Kill, by finishing, or with its sequence.
    Tween OnKill(std::function<void()> fn);
    // The object the tween animates (a GameObject or one of its components), for Tweens::Kill
    // by target and so that the tween stops when the object is destroyed.
    Tween SetTarget(const Object* target);
    Tween SetAutoKill(bool autoKill);
    // Run on unscaled time (menus while the game is paused).
    Tween SetIgnoreTimeScale(bool ignore);

    // Stops the tween. With complete, it first jumps to its end values and runs OnComplete.
    // Endless tweens complete at the end of the loop they are in.
    void Kill(bool complete = false);
    // Jumps to the end at once (callbacks of a sequence on the way run, in order).
    void Complete();
    void Pause();
    void Play();

    // Tweens inside a sequence are run by it; Kill, Complete, Pause and Play on them do nothing.
    bool IsActive() const;
    // Active, not paused and not yet complete (waiting out its delay counts as playing).
    bool IsPlaying() const;
    // Reached its end; only seen when auto-kill is off.
    bool IsComplete() const;
    // Seconds played since its delay ended, over all loops.
    float Elapsed() const;
    // Seconds of one loop.
    float Duration() const;

    bool operator==(const Tween&) const = default;

protected:
    friend class TweenRunner;
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0: never a tween
};

// A timeline of tweens and callbacks. Tweens added to it are run by it (they do not run on
// their own) and are killed with it. Children start when the sequence's play head reaches them,
// so each captures its start value then (a second step starts where the first one ended).
// Build a sequence in one go before it starts running; later additions are refused.
// Callbacks fire once per loop, in time order (ties in the order they were added), in the frame
// the play head passes them going forwards; a yoyo loop going back rewinds values silently.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence Append(Tween tween);
    // At the same time as the tween added last by Append, Join or Insert.
    Sequence Join(Tween tween);
    // At the given time from the start of the timeline.
    Sequence Insert(float time, Tween tween);
    Sequence AppendInterval(float seconds);
    // Moves everything later by seconds.
    Sequence PrependInterval(float seconds);
    Sequence AppendCallback(std::function<void()> fn);
    Sequence InsertCallback(float time, std::function<void()> fn);

    // A sequence's timeline is not eased; ease its tweens instead.
    Sequence SetEase(Ease) = delete;
    Sequence SetDelay(float seconds);
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart);
    Sequence OnUpdate(std::function<void()> fn);
    Sequence OnComplete(std::function<void()> fn);
    Sequence OnKill(std::function<void()> fn);
    Sequence SetTarget(const Object* target);
    Sequence SetAutoKill(bool autoKill);
    Sequence SetIgnoreTimeScale(bool ignore);

private:
    friend class TweenRunner;
    Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
};
