#include "engine/runtime/CoreComponents.h"

#include "engine/ads/RewardedVideoAdView.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/UIComponents.h"

void RegisterCoreComponents() {
    // Each subsystem registers its own; this is the one place that knows them all.
    RegisterUIComponents();
    RegisterAudioComponents();
    RegisterAdComponents();
}
