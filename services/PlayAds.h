#pragma once
// Rewarded adverts for the game: initialises the advertising SDK when first active, keeps one
// advert of the placement loaded, shows it on request and hands the reward back to whoever asked.
// All state is static and process-wide; the component only brings the SDK up and listens to it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"

enum class RewardType : int32_t {
    LuckStar = 0,
};

using rewardTypeDelegate = std::function<void(RewardType)>;

class PlayAds : public Component {
  public:
    // The rewarded-video placement, from the advert settings when the class is first used.
    static inline std::string adid;
    // The application's id and key the SDK is initialised with; the game fills them from its
    // settings at start-up. Left empty, they are read from the advert settings.
    static inline std::string appId;
    static inline std::string appKey;

    // Shows a rewarded advert when one is ready; callback runs once, with type, when (and only if)
    // it grants its reward. Without a ready advert nothing is shown, the callback is dropped and a
    // load starts. A later request replaces a callback still pending.
    static void PlayAutoLoadAdPlacementID(RewardType type, rewardTypeDelegate callback);
    // Asks the SDK to load (cache) an advert for adid.
    static void addAutoLoadAdPlacementID();

    static bool HasPendingReward() { return static_cast<bool>(rewardType); }

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    static void EnsureSettings();
    static void OnReward();
    static void OnClosed();

    static inline rewardTypeDelegate rewardType;
    static inline RewardType tp = RewardType::LuckStar;
};
