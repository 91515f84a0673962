#pragma once
// Runs the routines of one Engine: starts them, resumes them in FramePhase::AfterUpdate and stops
// them with their owners. Components use it through StartRoutine/StopRoutine.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Routine.h"

class Component;
class Engine;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the body up to its first suspension; an empty handle when the routine is empty.
    RoutineHandle Start(Component* owner, Routine routine);
    // Only routines of that owner are stopped.
    void Stop(const Component* owner, RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t count() const { return tasks_.size(); }

    // The AfterUpdate step of a frame: resumes every routine whose wait is over.
    void ResumeDue();

private:
    using Task = routine_detail::Task;
    void Run(Task* task);
    // Stops now, or once the routine has suspended when it is running right now.
    void StopTask(Task* task);
    void Finish(Task* task);

    Engine& engine_;
    int listenerId_ = 0;
    uint64_t nextId_ = 1;
    // Keyed by id, so start order is kept and entries can come and go during a pass.
    std::map<uint64_t, std::unique_ptr<Task>> tasks_;
    std::unordered_map<const Component*, int> perOwner_;
};
