#pragma once
// The rewarded-video advertising SDK as the game calls it: initialise it with the application's
// id and key, load an advert for a placement, ask whether one is ready and show it. What happens
// is told through the rewarded-video events, always on the main thread in a later frame, never
// from inside the call that caused it. Adverts::Sdk() is our own provider unless replaced.
#include <functional>
#include <memory>
#include <string>

struct RewardedVideoEvents {
    std::function<void(const std::string& placementId)> loaded;
    std::function<void(const std::string& placementId, const std::string& error)> loadFailed;
    std::function<void(const std::string& placementId)> videoStarted;
    std::function<void(const std::string& placementId)> videoEnded;
    std::function<void(const std::string& placementId, const std::string& error)> videoFailed;
    std::function<void(const std::string& placementId)> clicked;
    std::function<void(const std::string& placementId)> rewardGranted;
    std::function<void(const std::string& placementId)> closed;
};

class IRewardedVideoSdk {
  public:
    virtual ~IRewardedVideoSdk() = default;
    virtual void SetDebugLogging(bool on) = 0;
    virtual void Initialize(const std::string& appId, const std::string& appKey) = 0;
    // Replaces the listener; events already on their way reach the new one.
    virtual void SetRewardedVideoEvents(RewardedVideoEvents events) = 0;
    // An advert becomes ready later (loaded), or loadFailed is told.
    virtual void LoadRewardedVideo(const std::string& placementId) = 0;
    virtual bool IsRewardedVideoReady(const std::string& placementId) = 0;
    // Plays the ready advert: videoStarted, videoEnded, then rewardGranted (only when the viewer
    // earned it) and closed; videoFailed when there is nothing to play.
    virtual void ShowRewardedVideo(const std::string& placementId) = 0;
};

class LocalRewardedVideoSdk;

namespace Adverts {

IRewardedVideoSdk& Sdk();
// Null puts back a fresh provider of our own.
void SetSdk(std::unique_ptr<IRewardedVideoSdk> sdk);
// Our own provider when it is the one in use, else null.
LocalRewardedVideoSdk* Local();

// The forms of the network's ids: an application or placement id is 14 lower-case hexadecimal
// characters beginning with a letter; an application key is 33 lower-case hexadecimal characters.
bool IsIdForm(const std::string& id);
bool IsKeyForm(const std::string& key);

}  // namespace Adverts
