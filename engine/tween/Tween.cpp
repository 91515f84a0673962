/*
 * Forwards each call on a handle, together with the handle itself, to the one shared TweenRunner,
 * which holds the tween's state. Setters then return a copy of the handle, so calls can be chained
 * while all copies refer to the same tween. Sequence adds calls that build a timeline and wraps
 * the common setters so that they return a Sequence.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenRunner.h"

namespace {
TweenRunner& R() {
    return TweenRunner::Instance();
}
}  // namespace

Tween Tween::SetEase(Ease ease) {
    R().SetEase(*this, ease);
    return *this;
}
// Changes the tween in the runner, not this handle, so the setting holds even if the returned copy
// is ignored.
Tween Tween::SetDelay(float seconds) {
    R().SetDelay(*this, seconds);
    return *this;
}
Tween Tween::SetLoops(int loops, LoopType type) {
    R().SetLoops(*this, loops, type);
    return *this;
}
Tween Tween::OnUpdate(std::function<void()> fn) {
    R().SetOnUpdate(*this, std::move(fn));
    return *this;
}
Tween Tween::OnComplete(std::function<void()> fn) {
    R().SetOnComplete(*this, std::move(fn));
    return *this;
}
Tween Tween::OnKill(std::function<void()> fn) {
    R().SetOnKill(*this, std::move(fn));
    return *this;
}
Tween Tween::SetTarget(const Object* target) {
    R().SetTarget(*this, target);
    return *this;
}
Tween Tween::SetAutoKill(bool autoKill) {
    R().SetAutoKill(*this, autoKill);
    return *this;
}
Tween Tween::SetIgnoreTimeScale(bool ignore) {
    R().SetIgnoreTimeScale(*this, ignore);
    return *this;
}

void Tween::Kill(bool complete) {
    R().Kill(*this, complete);
}
void Tween::Complete() {
    R().Complete(*this);
}
void Tween::Pause() {
    // Pause and Play are one runner call with opposite flags.
    R().SetPlaying(*this, false);
}
void Tween::Play() {
    R().SetPlaying(*this, true);
}
bool Tween::IsActive() const {
    return R().IsActive(*this);
}
bool Tween::IsPlaying() const {
    return R().IsPlaying(*this);
}
bool Tween::IsComplete() const {
    return R().IsComplete(*this);
}
float Tween::Elapsed() const {
    return R().Elapsed(*this);
}
float Tween::Duration() const {
    return R().Duration(*this);
}

Sequence Sequence::Append(Tween tween) {
    R().Append(*this, tween);
    return *this;
}
Sequence Sequence::Join(Tween tween) {
    // The time 0 is only a filler: the true flag asks for the start of the tween added last, while
    // Insert passes false with a real time.
    R().Insert(*this, 0, tween, true);
    return *this;
}
Sequence Sequence::Insert(float time, Tween tween) {
    R().Insert(*this, time, tween, false);
    return *this;
}
Sequence Sequence::AppendInterval(float seconds) {
    R().AppendInterval(*this, seconds);
    return *this;
}
Sequence Sequence::PrependInterval(float seconds) {
    R().PrependInterval(*this, seconds);
    return *this;
}
Sequence Sequence::AppendCallback(std::function<void()> fn) {
    // Here too the flag replaces the time: true puts the callback at the end of the timeline,
    // whatever its length.
    R().InsertCallback(*this, 0, std::move(fn), true);
    return *this;
}
Sequence Sequence::InsertCallback(float time, std::function<void()> fn) {
    R().InsertCallback(*this, time, std::move(fn), false);
    return *this;
}

// From here on the setters hide Tween's versions, which return a plain Tween. Without them, a
// chain such as SetDelay(1).Append(t) would not compile.
Sequence Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}
Sequence Sequence::SetLoops(int loops, LoopType type) {
    Tween::SetLoops(loops, type);
    return *this;
}
Sequence Sequence::OnUpdate(std::function<void()> fn) {
    Tween::OnUpdate(std::move(fn));
    return *this;
}
Sequence Sequence::OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
}
Sequence Sequence::OnKill(std::function<void()> fn) {
    Tween::OnKill(std::move(fn));
    return *this;
}
Sequence Sequence::SetTarget(const Object* target) {
    Tween::SetTarget(target);
    return *this;
}
Sequence Sequence::SetAutoKill(bool autoKill) {
    Tween::SetAutoKill(autoKill);
    return *this;
}
Sequence Sequence::SetIgnoreTimeScale(bool ignore) {
    Tween::SetIgnoreTimeScale(ignore);
    return *this;
}
