/*
 * Keeps one shared manager that forwards routines to its host component, or logs an error and
 * returns an empty handle.
 */
#include "boot/BootManager.h"

#include "engine/core/Log.h"

BootManager& BootManager::Instance() {
    static BootManager instance;
    return instance;
}

RoutineHandle BootManager::StartRoutine(Routine routine) {
    Component* c = host.get();
    if (!c) {
        Log::Error("[BootManager] no host for the routine");
        return {};
    }
    return c->StartRoutine(std::move(routine));
}
