// The advert service over an SDK double that the test drives: what it asks of the SDK, which
// callback a reward reaches, and the settings the ids come from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/RewardedVideo.h"
#include "engine/assets/AssetProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "services/AdSettings.h"
#include "services/PlayAds.h"
#include "support/LogCapture.h"

namespace {

// Records what the service asks for and fires no event by itself. The tests play the ad network by
// calling the stored events, so an outcome happens exactly where a test puts it.
class FakeSdk : public IRewardedVideoSdk {
  public:
    void SetDebugLogging(bool on) override { debug = on; }
    void Initialize(const std::string& id, const std::string& key) override {
        appId = id;
        appKey = key;
    }
    void SetRewardedVideoEvents(RewardedVideoEvents e) override { events = std::move(e); }
    void LoadRewardedVideo(const std::string& placementId) override { loads.push_back(placementId); }
    // One answer for any placement, false until a test sets it, so a test that expects a show has
    // to set ready first.
    bool IsRewardedVideoReady(const std::string&) override { return ready; }
    void ShowRewardedVideo(const std::string& placementId) override { shows.push_back(placementId); }

    bool debug = false, ready = false;
    std::string appId, appKey;
    RewardedVideoEvents events;
    std::vector<std::string> loads, shows;
};

class PlayAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Assets::SetProvider(nullptr);
        // These ids are static and outlive a test. Clearing them means that whatever a test reads
        // was written by its own start.
        PlayAds::adid.clear();
        PlayAds::appId.clear();
        PlayAds::appKey.clear();
        auto owned = std::make_unique<FakeSdk>();
        // Taken before the move, because owned is empty afterwards. The tests use this pointer
        // until TearDown replaces the SDK.
        sdk = owned.get();
        Adverts::SetSdk(std::move(owned));
        GameObject::Create("Ads")->AddComponent<PlayAds>();
        // The first load is made by the end of this frame, so the load counts in the tests start
        // from 1, not 0.
        engine.Step(1.0f / 60);  // first active
    }
    void TearDown() override { Adverts::SetSdk(nullptr); }
    // Counts the calls of each callback.
    rewardTypeDelegate Counter(int& n) {
        // Holds n by reference, so the counter must outlive the callback. The check inside proves
        // that the reward type given with the request comes back with the reward.
        return [&n](RewardType t) {
            EXPECT_EQ(t, RewardType::LuckStar);
            ++n;
        };
    }

    LogCapture log;
    Engine engine;
    FakeSdk* sdk = nullptr;
};

TEST_F(PlayAdsTest, StartsTheSdkWithTheSettingsAndLoadsTheFirstAdvert) {
    // Loaded again here instead of written as literals, so the test holds whatever ids are
    // configured.
    AdSettings settings = AdSettings::Load();
    EXPECT_TRUE(sdk->debug);
    EXPECT_EQ(sdk->appId, settings.appId);
    EXPECT_EQ(sdk->appKey, settings.appKey);
    EXPECT_EQ(PlayAds::adid, settings.placementId);
    ASSERT_EQ(sdk->loads, std::vector<std::string>{settings.placementId});
    EXPECT_TRUE(log.Has("初始化广告"));
    EXPECT_EQ(log.Count("视频缓存"), 1);
}

TEST_F(PlayAdsTest, EachEventIsLogged) {
    const std::string id = PlayAds::adid;
    sdk->events.loaded(id);
    sdk->events.loadFailed(id, "offline");
    sdk->events.videoStarted(id);
    sdk->events.videoEnded(id);
    sdk->events.videoFailed(id, "broken");
    sdk->events.clicked(id);
    for (const char* line :
         {"广告加载完成", "广告加载失败", "广告播放开始", "广告播放结束", "广告播放失败", "广告被点击"})
        EXPECT_TRUE(log.Has(line)) << line;
    // Only the reward and the close ask for the next advert.
    EXPECT_EQ(sdk->loads.size(), 1u);
    sdk->events.rewardGranted(id);
    sdk->events.closed(id);
    EXPECT_TRUE(log.Has("广告奖励"));
    EXPECT_TRUE(log.Has("广告关闭"));
    // One load from SetUp, one for the reward and one for the close.
    EXPECT_EQ(sdk->loads.size(), 3u);
}

TEST_F(PlayAdsTest, ARequestWithoutAReadyAdvertDropsItsCallbackAndLoads) {
    int calls = 0;
    // The SDK is not ready, so the request turns into a load, 1 + 1 = 2, and its callback is
    // dropped, not kept until that advert arrives.
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, Counter(calls));
    EXPECT_TRUE(sdk->shows.empty());
    EXPECT_EQ(sdk->loads.size(), 2u);
    EXPECT_EQ(log.Count("视频缓存"), 2);
    EXPECT_FALSE(PlayAds::HasPendingReward());
    sdk->events.rewardGranted(PlayAds::adid);  // a reward from elsewhere reaches nobody
    EXPECT_EQ(calls, 0);
}

TEST_F(PlayAdsTest, OnlyTheLastRequestHearsTheRewardAndOnlyOnce) {
    sdk->ready = true;
    int first = 0, second = 0;
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, Counter(first));
    // Replaces the callback of the first request, although both adverts are shown.
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, Counter(second));
    EXPECT_EQ(sdk->shows.size(), 2u);
    sdk->events.rewardGranted(PlayAds::adid);
    // The first reward used up the callback, so this one finds none and second stays at 1.
    sdk->events.rewardGranted(PlayAds::adid);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(PlayAdsTest, AnAdvertClosedBeforeItsRewardCallsNothing) {
    sdk->ready = true;
    int calls = 0;
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, Counter(calls));
    sdk->events.videoStarted(PlayAds::adid);
    // Without a reward event the callback is not run. The close adds its own load to the one from
    // SetUp, which makes 2.
    sdk->events.closed(PlayAds::adid);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sdk->loads.size(), 2u);  // the next one is on its way
}

TEST_F(PlayAdsTest, ACallbackMayAskForTheNextAdvert) {
    sdk->ready = true;
    int calls = 0;
    rewardTypeDelegate again = Counter(calls);
    // Makes a new request while the reward is still being delivered. The service has to let go of
    // the old callback before it calls it; clearing afterwards would wipe the new one and
    // HasPendingReward would be false.
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, [&](RewardType t) {
        again(t);
        PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, again);
    });
    sdk->events.rewardGranted(PlayAds::adid);
    EXPECT_TRUE(PlayAds::HasPendingReward());
    // Reaches the plain counter, which makes no further request, so the count ends at 2.
    sdk->events.rewardGranted(PlayAds::adid);
    EXPECT_EQ(calls, 2);
}

TEST(AdSettingsTest, TheShippedIdsHaveTheNetworksFormAndTheEnvironmentOverridesThem) {
    Assets::SetProvider(nullptr);
    // Read before the environment is changed, as the reference for the values that are not
    // overridden.
    AdSettings shipped = AdSettings::Load();
    EXPECT_TRUE(Adverts::IsIdForm(shipped.appId)) << shipped.appId;
    EXPECT_TRUE(Adverts::IsKeyForm(shipped.appKey)) << shipped.appKey;
    EXPECT_TRUE(Adverts::IsIdForm(shipped.placementId)) << shipped.placementId;

    setenv("FOODSTALL_AD_PLACEMENT_ID", "c0ffee00c0ffee", 1);
    setenv("FOODSTALL_AD_APP_KEY", "TOO-SHORT", 1);
    LogCapture log;
    AdSettings overridden = AdSettings::Load();
    // The environment belongs to the whole process, so the overrides are removed right after the
    // load and later tests don't see them.
    unsetenv("FOODSTALL_AD_PLACEMENT_ID");
    unsetenv("FOODSTALL_AD_APP_KEY");
    EXPECT_EQ(overridden.placementId, "c0ffee00c0ffee");
    EXPECT_EQ(overridden.appId, shipped.appId);
    // A malformed value is still used; it is reported by a warning, not replaced by the shipped
    // one.
    EXPECT_EQ(overridden.appKey, "TOO-SHORT");
    EXPECT_TRUE(log.Has(LogLevel::Warning, "广告配置 appKey 格式不正确: \"TOO-SHORT\""));
}

TEST(AdvertIdFormTest, IdsAndKeys) {
    // The rows change one property at a time. Ids: 14 characters pass, 13 fail. Keys: 33 hex
    // digits pass, 32 fail, and 33 characters ending in g fail.
    struct Case {
        const char* text;
        bool id, key;
    } cases[] = {
        {"abcdef01234567", true, false},
        {"0bcdef01234567", false, false},  // an id begins with a letter
        {"Abcdef01234567", false, false},  // lower case only
        {"abcdef0123456", false, false},
        {"0123456789abcdef0123456789abcdef0", false, true},
        {"0123456789abcdef0123456789abcdef", false, false},
        {"0123456789abcdef0123456789abcdefg", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Adverts::IsIdForm(c.text), c.id) << c.text;
        EXPECT_EQ(Adverts::IsKeyForm(c.text), c.key) << c.text;
    }
}

}  // namespace
