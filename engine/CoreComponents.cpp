#include "engine/CoreComponents.h"

#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"

void RegisterCoreComponents() {
    // One line per engine component, e.g. ComponentRegistry::Register<Image>("Image");
    // registering a name again replaces the same entry.
    ComponentRegistry::Register<AudioSource>("AudioSource");
}
