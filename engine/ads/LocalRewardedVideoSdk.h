#pragma once
// Our own rewarded-video provider: no advert network is reachable, so it "loads" an advert in a
// short while of game time and plays it as a full-screen card of our own (the template
// "RewardedVideoAd", on a canvas above every other) with a countdown. Closing it after the
// countdown earns the reward; the skip button before it closes without one. Events are posted to
// the engine's next frame, so they always arrive on the main thread and never inside a call.
// Its loads and the advert on screen belong to the engine they started in and end with it.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/RewardedVideo.h"
#include "engine/core/Object.h"

class Engine;
class GameObject;
class RewardedVideoAdView;

class LocalRewardedVideoSdk : public IRewardedVideoSdk {
  public:
    static constexpr const char* kDefaultTemplate = "RewardedVideoAd";

    LocalRewardedVideoSdk();
    ~LocalRewardedVideoSdk() override;

    void SetDebugLogging(bool on) override { debug_ = on; }
    void Initialize(const std::string& appId, const std::string& appKey) override;
    void SetRewardedVideoEvents(RewardedVideoEvents events) override;
    void LoadRewardedVideo(const std::string& placementId) override;
    bool IsRewardedVideoReady(const std::string& placementId) override;
    void ShowRewardedVideo(const std::string& placementId) override;

    bool initialized() const { return initialized_; }
    // Game seconds a load takes (1 by default); loads under way end no later than that from now.
    void SetLoadSeconds(float seconds);
    float loadSeconds() const { return loadSeconds_; }
    void SetAdvertTemplate(std::string name) { template_ = std::move(name); }

    bool IsShowing() const { return !showing_.empty(); }
    // The advert on screen, or null.
    RewardedVideoAdView* view() const;
    GameObject* overlay() const;
    // Ends the advert on screen as a viewer would: watched to the end and closed (rewarded), or
    // skipped. For tools and tests that do not want to wait or click.
    void FinishShowing(bool rewarded);

  private:
    struct Loading {
        std::string placementId;
        float remaining = 0;
    };

    void Attach();
    void OnEngineShutdown();
    void Tick();
    void Debug(const std::string& text) const;
    void EndShowing(bool rewarded);
    void OnClicked();
    template <class F>
    void Emit(F&& deliver);

    std::shared_ptr<RewardedVideoEvents> events_;
    bool debug_ = false;
    bool initialized_ = false;
    float loadSeconds_ = 1.0f;
    std::string template_ = kDefaultTemplate;
    std::vector<Loading> loading_;
    std::set<std::string> ready_;
    std::string showing_;  // the placement on screen, empty when none
    Ref<GameObject> overlay_;
    Ref<RewardedVideoAdView> view_;
    Engine* engine_ = nullptr;
    int hook_ = 0;
    int shutdownListener_ = 0;
};
