#include "engine/core/RoutineScheduler.h"

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace routine_detail {

struct Task {
    uint64_t id = 0;
    const Component* owner = nullptr;
    Ref<Component> ownerRef;          // for messages: the owner may be gone when the routine ends
    Routine routine;                  // the outermost frame; destroying it destroys nested ones
    std::coroutine_handle<> current;  // the innermost frame, the one to resume
    Wait wait;
    double elapsed = 0;
    int64_t suspendFrame = 0;
    bool running = false;  // on the stack right now: resuming it, or asking its predicate
    bool stopped = false;
    bool done = false;
};

void Suspend(Task* task, std::coroutine_handle<> frame, Wait wait) {
    task->current = frame;
    task->wait = std::move(wait);
    task->elapsed = 0;
    Engine* e = Engine::Current();
    task->suspendFrame = e ? e->frameCount() : 0;
}

void SetCurrent(Task* task, std::coroutine_handle<> frame) {
    task->current = frame;
}

void MarkDone(Task* task) {
    task->done = true;
}

}  // namespace routine_detail

namespace {

// Float frame times summed up should not need an extra frame to reach 1.5 s.
constexpr double kSecondsSlack = 1e-5;

void ReportError(const Routine& routine, const Component* owner) {
    const std::exception_ptr& error = routine.handle().promise().error;
    if (!error) return;
    std::string who = "a destroyed component";
    if (owner)
        who = (owner->gameObject() ? owner->gameObject()->name() + " " : std::string()) + owner->TypeName();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Exception("Routine of {0} stopped by an exception: {1}", who, ex.what());
    } catch (...) {
        Log::Exception("Routine of {0} stopped by an exception", who);
    }
}

}  // namespace

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(engine) {
    listenerId_ = engine_.AddComponentStoppedListener([this](Component* c) { StopAll(c); });
}

RoutineScheduler::~RoutineScheduler() {
    engine_.RemoveComponentStoppedListener(listenerId_);
    // Frames may hold anything; free them while the engine and its objects still exist.
    while (!tasks_.empty()) {
        auto node = tasks_.extract(tasks_.begin());
        node.mapped().reset();
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid() || routine.handle().done()) return {};
    auto owned = std::make_unique<Task>();
    Task* t = owned.get();
    t->id = nextId_++;
    t->owner = owner;
    t->ownerRef = owner;
    t->current = routine.handle();
    routine.handle().promise().task = t;
    t->routine = std::move(routine);
    tasks_.emplace(t->id, std::move(owned));
    ++perOwner_[owner];
    RoutineHandle handle{t->id};
    Run(t);
    return handle;
}

void RoutineScheduler::Run(Task* t) {
    std::coroutine_handle<> h = t->current;
    t->wait = routine_detail::Wait();
    t->running = true;
    h.resume();
    t->running = false;
    if (t->done || t->stopped) Finish(t);
}

void RoutineScheduler::Stop(const Component* owner, RoutineHandle handle) {
    auto it = tasks_.find(handle.id);
    if (it == tasks_.end() || it->second->owner != owner) return;
    StopTask(it->second.get());
}

void RoutineScheduler::StopAll(const Component* owner) {
    auto count = perOwner_.find(owner);
    if (count == perOwner_.end()) return;
    std::vector<uint64_t> ids;
    for (auto& [id, t] : tasks_)
        if (t->owner == owner && !t->stopped) ids.push_back(id);
    // Stopping one may free frames whose destructors stop others: look each one up again.
    for (uint64_t id : ids) {
        auto it = tasks_.find(id);
        if (it != tasks_.end()) StopTask(it->second.get());
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = tasks_.find(handle.id);
    return it != tasks_.end() && !it->second->stopped && !it->second->done;
}

void RoutineScheduler::StopTask(Task* t) {
    t->stopped = true;
    if (!t->running) Finish(t);
}

void RoutineScheduler::Finish(Task* t) {
    auto node = tasks_.extract(t->id);
    if (node.empty()) return;
    auto count = perOwner_.find(t->owner);
    if (count != perOwner_.end() && --count->second <= 0) perOwner_.erase(count);
    if (t->done) ReportError(t->routine, t->ownerRef.get());
    // The frame goes last: its locals' destructors may start or stop routines.
    node.mapped().reset();
}

void RoutineScheduler::ResumeDue() {
    using Kind = routine_detail::Wait::Kind;
    const int64_t frame = engine_.frameCount();
    const double dt = engine_.deltaTime();
    if (tasks_.empty()) return;
    // Routines started during this pass suspended in this frame and wait for the next one.
    const uint64_t last = tasks_.rbegin()->first;
    uint64_t cursor = 0;
    for (auto it = tasks_.upper_bound(cursor); it != tasks_.end() && it->first <= last;
         it = tasks_.upper_bound(cursor)) {
        cursor = it->first;
        Task* t = it->second.get();
        if (t->stopped || t->done || t->running || t->suspendFrame >= frame) continue;
        // An owner destroyed during this frame is stopped at its end; like OnFrame, skip it now.
        Component* owner = t->ownerRef.get();
        if (!owner || !owner->isActiveAndEnabled()) continue;
        bool due = false;
        switch (t->wait.kind) {
            case Kind::None:
            case Kind::NextFrame:
                due = true;
                break;
            case Kind::Seconds:
                t->elapsed += dt;
                due = t->elapsed + kSecondsSlack >= t->wait.seconds;
                break;
            case Kind::Frames:
                due = frame - t->suspendFrame >= t->wait.frames;
                break;
            case Kind::Until:
            case Kind::While:
                t->running = true;
                try {
                    due = t->wait.predicate() == (t->wait.kind == Kind::Until);
                } catch (const std::exception& ex) {
                    Log::Exception("Routine wait condition failed: {0}", ex.what());
                    t->stopped = true;
                } catch (...) {
                    Log::Error("Routine wait condition failed");
                    t->stopped = true;
                }
                t->running = false;
                if (t->stopped) {
                    Finish(t);
                    continue;
                }
                break;
        }
        if (due) Run(t);
    }
}
