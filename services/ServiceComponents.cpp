/*
 * Fills the component registry in one call, the engine's own components first and then the
 * services.
 */
#include "services/ServiceComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/runtime/CoreComponents.h"
#include "services/AudioManager.h"
#include "services/PlayAds.h"
#include "services/PublicMono.h"
#include "services/ResourcesManager.h"
#include "services/ScenesManager.h"
#include "services/Timer.h"

void RegisterServiceComponents() {
    RegisterCoreComponents();
    // Templates find a component by this string, so it has to stay as it is even if the class is
    // renamed.
    ComponentRegistry::Register<Timer>("Timer");
    ComponentRegistry::Register<PublicMono>("PublicMono");
    ComponentRegistry::Register<ResourcesManager>("ResourcesManager");
    ComponentRegistry::Register<ScenesManager>("ScenesManager");
    ComponentRegistry::Register<AudioManager>("AudioManager");
    ComponentRegistry::Register<PlayAds>("PlayAds");
}
