#pragma once
// Routines: C++20 coroutines run by the frame loop and owned by the component that started them.
//
//   Routine Blink::Run(int times) {   // parameters by value: the frame outlives the caller
//       for (int i = 0; i < times; ++i) {
//           image->SetEnabled(!image->enabled());
//           co_await WaitSeconds{0.5f};
//       }
//   }
//   handle = StartRoutine(Run(3));
//
// The body runs inside StartRoutine up to its first suspension; later it resumes in
// FramePhase::AfterUpdate of a later frame, never in the frame it suspended in. Disabling or
// destroying the owner stops the routine: its frame is destroyed and it never resumes.
// Awaiting another Routine runs it at once, and the caller goes on in the same frame it ends in.
//
// GCC 12: no lambda coroutines with captures, and keep co_await operands simple (a waiter or a
// Routine, not an expression that builds several temporaries).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace routine_detail {

// What a suspended routine waits for.
struct Wait {
    enum class Kind { None, NextFrame, Seconds, Frames, Until, While };
    explicit Wait(Kind k = Kind::None) : kind(k) {}
    Kind kind;
    double seconds = 0;
    int frames = 0;
    std::function<bool()> predicate;
};

struct Task;  // the scheduler's record of one started routine
void Suspend(Task* task, std::coroutine_handle<> frame, Wait wait);
void SetCurrent(Task* task, std::coroutine_handle<> frame);
void MarkDone(Task* task);

}  // namespace routine_detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        routine_detail::Task* task = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                promise_type& p = h.promise();
                if (p.continuation) {
                    routine_detail::SetCurrent(p.task, p.continuation);
                    return p.continuation;
                }
                routine_detail::MarkDone(p.task);
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle handle() const { return h_; }

    // Awaiting a nested routine: it starts at once; the caller resumes when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept {
        promise_type& p = h_.promise();
        p.task = outer.promise().task;
        p.continuation = outer;
        routine_detail::SetCurrent(p.task, h_);
        return h_;
    }
    void await_resume() const {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies a started routine; empty (false) when none was started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::Suspend(h.promise().task, h,
                                routine_detail::Wait(routine_detail::Wait::Kind::NextFrame));
    }
    void await_resume() const noexcept {}
};

// Resumes once this much scaled game time has passed (a time scale of 0 stops the clock); even
// WaitSeconds{0} resumes in the next frame at the earliest.
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::Wait w(routine_detail::Wait::Kind::Seconds);
        w.seconds = seconds;
        routine_detail::Suspend(h.promise().task, h, std::move(w));
    }
    void await_resume() const noexcept {}
};

// Lets n frames pass; n <= 0 does not suspend.
struct WaitFrames {
    int frames = 1;
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::Wait w(routine_detail::Wait::Kind::Frames);
        w.frames = frames;
        routine_detail::Suspend(h.promise().task, h, std::move(w));
    }
    void await_resume() const noexcept {}
};

// Goes on at once when the predicate already holds, else checks it once per later frame.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h) {
        routine_detail::Wait w(routine_detail::Wait::Kind::Until);
        w.predicate = std::move(predicate);
        routine_detail::Suspend(h.promise().task, h, std::move(w));
    }
    void await_resume() const noexcept {}
};

// Goes on at once when the predicate is already false, else checks it once per later frame.
struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || !predicate(); }
    void await_suspend(Routine::Handle h) {
        routine_detail::Wait w(routine_detail::Wait::Kind::While);
        w.predicate = std::move(predicate);
        routine_detail::Suspend(h.promise().task, h, std::move(w));
    }
    void await_resume() const noexcept {}
};
