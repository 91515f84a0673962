#pragma once
// Requests a rewarded advert for luck stars from the advert service. Builds without the service
// (it is not part of every configuration yet) leave the request unanswered, which is also what
// the service does when no advert is ready.
#include <functional>

#if __has_include("services/PlayAds.h")
#include "services/PlayAds.h"
#define FOODSTALL_HAS_PLAY_ADS 1
#endif

namespace RewardedAdvert {

// onReward runs when, and only if, the viewer earned the reward.
inline void RequestLuckStar(std::function<void()> onReward) {
#ifdef FOODSTALL_HAS_PLAY_ADS
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, [onReward](RewardType) {
        if (onReward) onReward();
    });
#else
    (void)onReward;
#endif
}

}  // namespace RewardedAdvert
