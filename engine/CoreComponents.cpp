#include "engine/CoreComponents.h"

#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/RewardedVideoAdView.h"
#include "engine/UIComponents.h"

void RegisterCoreComponents() {
    // One line per engine component, e.g. ComponentRegistry::Register<Image>("Image");
    // registering a name again replaces the same entry.
    RegisterUIComponents();
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<RewardedVideoAdView>("RewardedVideoAdView");
}
