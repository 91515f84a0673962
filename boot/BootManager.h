#pragma once
// Starts the update steps' routines on the boot component, which outlives the first scene.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class BootManager {
  public:
    static BootManager& Instance();
    void SetHost(Component* component) { host = Ref<Component>(component); }
    Component* Host() const { return host.get(); }
    // Refused with an error line when the host is gone.
    RoutineHandle StartRoutine(Routine routine);

    Ref<Component> host;
};
