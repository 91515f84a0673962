/*
 * Keeps an advert loading in the SDK and holds one pending callback for the advert being shown.
 * OnStart initialises the SDK, installs the event handlers and asks for the first advert. A
 * request stores its callback in rewardType, and OnReward takes it out and calls it. A reward, a
 * close, or a request that finds nothing ready asks for the next load.
 */
#include "services/PlayAds.h"

#include "engine/ads/RewardedVideo.h"
#include "engine/core/Log.h"
#include "services/AdSettings.h"

void PlayAds::EnsureSettings() {
    // Fills only what is still empty, so values set beforehand win. The settings are loaded again
    // on later calls for as long as one of the three stays empty.
    if (!adid.empty() && !appId.empty() && !appKey.empty()) return;
    AdSettings settings = AdSettings::Load();
    if (adid.empty()) adid = settings.placementId;
    if (appId.empty()) appId = settings.appId;
    if (appKey.empty()) appKey = settings.appKey;
}

void PlayAds::OnStart() {
    EnsureSettings();
    IRewardedVideoSdk& sdk = Adverts::Sdk();
    sdk.SetDebugLogging(true);
    sdk.Initialize(appId, appKey);
    Log::Info("初始化广告");

    RewardedVideoEvents events;
    events.loaded = [](const std::string&) { Log::Info("广告加载完成"); };
    events.loadFailed = [](const std::string&, const std::string&) { Log::Info("广告加载失败"); };
    events.videoStarted = [](const std::string&) { Log::Info("广告播放开始"); };
    events.videoEnded = [](const std::string&) { Log::Info("广告播放结束"); };
    events.videoFailed = [](const std::string&, const std::string&) { Log::Info("广告播放失败"); };
    events.clicked = [](const std::string&) { Log::Info("广告被点击"); };
    events.rewardGranted = [](const std::string&) { OnReward(); };
    events.closed = [](const std::string&) { OnClosed(); };
    sdk.SetRewardedVideoEvents(std::move(events));

    addAutoLoadAdPlacementID();
}

void PlayAds::OnDestroy() {
    // The SDK outlives the component; its events must not reach callbacks of a torn-down game.
    Adverts::Sdk().SetRewardedVideoEvents({});
    rewardType = nullptr;
}

void PlayAds::OnReward() {
    Log::Info("广告奖励");
    addAutoLoadAdPlacementID();
    // Taken out before the call: the callback may ask for the next advert.
    rewardTypeDelegate callback = std::move(rewardType);
    // A moved-from std::function has unspecified content, so it is emptied explicitly.
    rewardType = nullptr;
    if (callback) callback(tp);
}

void PlayAds::OnClosed() {
    Log::Info("广告关闭");
    // rewardType is left as it is, so a reward event that arrives after the close still finds its
    // callback.
    addAutoLoadAdPlacementID();
}

void PlayAds::addAutoLoadAdPlacementID() {
    EnsureSettings();
    Adverts::Sdk().LoadRewardedVideo(adid);
    Log::Info("视频缓存");
}

void PlayAds::PlayAutoLoadAdPlacementID(RewardType type, rewardTypeDelegate callback) {
    EnsureSettings();
    // Stored before showing, so a reward event raised during that call finds it.
    rewardType = std::move(callback);
    tp = type;
    IRewardedVideoSdk& sdk = Adverts::Sdk();
    if (sdk.IsRewardedVideoReady(adid)) {
        sdk.ShowRewardedVideo(adid);
        return;
    }
    rewardType = nullptr;
    addAutoLoadAdPlacementID();
}
