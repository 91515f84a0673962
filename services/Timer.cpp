/*
 * Runs delayed callbacks as coroutines on pooled objects. A static start takes a timer from the
 * pool and passes the work to its Internal counterpart, which starts the routine; the routine
 * waits, calls back and then gives the object back through ReturnToPool.
 */
#include "services/Timer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/PoolManager.h"
#include "services/ResourcesManager.h"

const Template* Timer::timerPrefab() {
    return ResourcesManager::Load<Template>("Timer");
}

Timer* Timer::TakeTimer() {
    GameObject* go = PoolManager::Instance().GetObj(timerPrefab());
    if (!go) {
        Log::Error("Timer: the template \"Timer\" cannot be loaded");
        return nullptr;
    }
    // A running timer must outlive a scene change, or its callback would be lost with the scene.
    go->SetSurvivesSceneLoads();
    return go->GetOrAddComponent<Timer>();
}

Timer* Timer::StartSecondsTimer(float delay, std::function<void()> callback) {
    Timer* t = TakeTimer();
    return t ? t->StartSecondsTimerInternal(delay, std::move(callback)) : nullptr;
}

Timer* Timer::StartFramesTimer(int frames, std::function<void()> callback) {
    Timer* t = TakeTimer();
    return t ? t->StartFramesTimerInternal(frames, std::move(callback)) : nullptr;
}

Timer* Timer::StartSecondsTimerInternal(float delay, std::function<void()> callback) {
    StartRoutine(SecondsRoutine(delay, std::move(callback)));
    return this;
}

Timer* Timer::StartFramesTimerInternal(int frames, std::function<void()> callback) {
    StartRoutine(FramesRoutine(frames, std::move(callback)));
    return this;
}

// The callback is taken by value so that the coroutine owns it during the wait; a reference would
// dangle once the starting call has returned.
Routine Timer::SecondsRoutine(float delay, std::function<void()> callback) {
    co_await WaitSeconds{delay};
    Ref<Timer> self = this;  // the callback may destroy this timer
    if (callback) callback();
    // An empty callback still waits and returns the object; a timer destroyed by its callback is
    // not touched again.
    if (self) ReturnToPool();
}

Routine Timer::FramesRoutine(int frames, std::function<void()> callback) {
    co_await WaitFrames{frames};
    Ref<Timer> self = this;
    if (callback) callback();
    if (self) ReturnToPool();
}

// Pushes under the same template that TakeTimer asks for, so the object can be taken again. An
// object already being destroyed stays out of the pool.
void Timer::ReturnToPool() {
    // Deactivating the object ends this routine once it returns.
    if (!gameObject()->IsDestroying()) PoolManager::Instance().PushObj(timerPrefab(), gameObject());
}
