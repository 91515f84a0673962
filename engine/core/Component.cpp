/*
 * Turns engine and GameObject events into the virtual lifecycle hooks, with flags that keep them
 * in step: OnCreate, OnStart and OnDestroy run at most once, and OnDisable runs only after a
 * matching OnEnable. Stops are reported to the current Engine's listeners, and routine calls are
 * passed to its scheduler.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

Component::~Component() = default;

RectTransform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    GameObject::StructureChanged();
    // Before creation, or on an inactive object, just the flag changes; no hook runs here.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (value)
        CallEnable();
    else
        CallDisable();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::CallCreate() {
    if (awoken_ || destroying_) return;
    // Set before the hook runs, so a nested call from inside OnCreate returns at once.
    awoken_ = true;
    OnCreate();
}

void Component::CallEnable() {
    if (enableCalled_ || !enabled_ || destroying_) return;
    enableCalled_ = true;
    OnEnable();
}

void Component::CallDisable() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    OnDisable();
    if (Engine* e = Engine::Current()) e->NotifyStopped(this);
}

void Component::CallStart() {
    if (started_) return;
    started_ = true;
    OnStart();
}

void Component::CallDestroy() {
    if (destroyCalled_) return;
    destroyCalled_ = true;
    // Disabling comes first, so OnDestroy finds the component already disabled.
    CallDisable();
    // A component whose object was never active had no OnCreate, so it gets no OnDestroy.
    if (awoken_) OnDestroy();
    // An enabled component was already reported by CallDisable, so listeners must accept hearing
    // of it twice.
    if (Engine* e = Engine::Current()) e->NotifyStopped(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* e = Engine::Current();
    if (!e || !isActiveAndEnabled()) {
        // Nothing would ever stop it: an inactive owner sends no disable notification.
        Log::Error("Cannot start a routine on {0} ({1}): it is not active and enabled",
                   gameObject_ ? gameObject_->name() : std::string("?"), typeName_);
        return {};
    }
    return e->routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Engine* e = Engine::Current()) e->routines().Stop(this, handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->routines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    Engine* e = Engine::Current();
    return e && e->routines().IsRunning(handle);
}
