// Our own advert provider: loads on game time, plays its full-screen card above every canvas,
// tells its events in order in later frames, and pays the reward only after the countdown.
#include <string>
#include <vector>

#include "engine/ads/LocalRewardedVideoSdk.h"
#include "engine/ads/RewardedVideoAdView.h"
#include "engine/assets/AssetProvider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UiTestSupport.h"

using namespace uitest;

namespace {

// Ids of the network's form, made up for the test.
const std::string kApp = "abcdef01234567", kKey = "0123456789abcdef0123456789abcdef0",
                  kPlace = "fedcba98765432";

// Records what the advert provider reports as short strings in heard, so a test can compare both
// the events and their order with one vector. Time moves only through the engine, which makes
// loading and the countdown repeatable.
class LocalRewardedVideoSdkTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterUIComponents();
        RegisterAdComponents();
        Assets::SetProvider(nullptr);
        sdk = std::make_unique<LocalRewardedVideoSdk>();
        RewardedVideoEvents e;
        // Only the loaded event keeps the placement id and only the two failures keep their error
        // text; the others are recorded by name alone.
        e.loaded = [this](const std::string& id) { heard.push_back("loaded " + id); };
        e.loadFailed = [this](const std::string&, const std::string& error) {
            heard.push_back("loadFailed " + error);
        };
        e.videoStarted = [this](const std::string&) { heard.push_back("started"); };
        e.videoEnded = [this](const std::string&) { heard.push_back("ended"); };
        e.videoFailed = [this](const std::string&, const std::string& error) {
            heard.push_back("failed " + error);
        };
        e.clicked = [this](const std::string&) { heard.push_back("clicked"); };
        e.rewardGranted = [this](const std::string&) { heard.push_back("reward"); };
        e.closed = [this](const std::string&) { heard.push_back("closed"); };
        sdk->SetRewardedVideoEvents(e);
        // The game's own canvas below the advert.
        Canvas* canvas = MakeCanvas("Game", 10);
        MakeImage(canvas->gameObject(), "Board", {0, 0}, {1280, 2276});
    }
    void TearDown() override {
        // The provider goes before the base fixture is torn down, so whatever it has on screen is
        // released while the engine still runs.
        sdk.reset();
        UiTest::TearDown();
    }
    // Brings the provider to the point where an advert can be shown. The wait of 1.1 seconds
    // outlasts the load, and heard is cleared afterwards so that the test sees only what follows.
    void Ready() {
        sdk->Initialize(kApp, kKey);
        sdk->LoadRewardedVideo(kPlace);
        engine.RunSeconds(1.1f);
        ASSERT_TRUE(sdk->IsRewardedVideoReady(kPlace));
        heard.clear();
    }
    // Clicks through the event system at the button's centre on screen, so the button must really
    // be reachable there. The frames after it let the click be handled and the resulting events be
    // delivered.
    void Press(Button* b) {
        ASSERT_NE(b, nullptr);
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(b->transform()));
        engine.RunFrames(3);
    }

    Engine engine;
    std::unique_ptr<LocalRewardedVideoSdk> sdk;
    std::vector<std::string> heard;
};

TEST_F(LocalRewardedVideoSdkTest, AnAdvertLoadsInGameTimeAndPaysAfterItsCountdown) {
    sdk->Initialize(kApp, kKey);
    sdk->LoadRewardedVideo(kPlace);
    engine.RunSeconds(0.5f);
    EXPECT_FALSE(sdk->IsRewardedVideoReady(kPlace));
    // The two waits add up to 1.1 seconds, so the load is shown to end somewhere after 0.5 and by
    // 1.1 seconds of game time.
    engine.RunSeconds(0.6f);
    EXPECT_TRUE(sdk->IsRewardedVideoReady(kPlace));
    EXPECT_EQ(heard, std::vector<std::string>{"loaded " + kPlace});
    heard.clear();

    sdk->ShowRewardedVideo(kPlace);
    EXPECT_TRUE(heard.empty());  // never inside the call
    // Showing uses the loaded advert up at once, before its first event is told.
    EXPECT_FALSE(sdk->IsRewardedVideoReady(kPlace));
    RewardedVideoAdView* view = sdk->view();
    ASSERT_NE(view, nullptr);
    engine.RunFrames(2);
    EXPECT_EQ(heard, std::vector<std::string>{"started"});
    EXPECT_EQ(view->countdownText->text(), "5 秒后可领取奖励");
    // Above the game: the middle of the screen is the advert's.
    RaycastResult hit = EventSystem::Current().Raycast({450, 400});
    ASSERT_TRUE(hit.isValid());
    EXPECT_EQ(hit.gameObject->root(), sdk->overlay());

    Press(view->actionButton);
    EXPECT_EQ(heard.back(), "clicked");
    // A few frames have run since the start, so 4.5 seconds more is still just short of the 5
    // second countdown, and the next 0.6 take it past. Clicking the advert neither ended nor
    // restarted it.
    engine.RunSeconds(4.5f);
    EXPECT_FALSE(view->finished());
    EXPECT_TRUE(view->skipButton->gameObject()->activeSelf());
    EXPECT_FALSE(view->closeButton->gameObject()->activeSelf());
    engine.RunSeconds(0.6f);
    EXPECT_TRUE(view->finished());
    EXPECT_EQ(view->countdownText->text(), "奖励已到手");
    EXPECT_FALSE(view->skipButton->gameObject()->activeSelf());
    EXPECT_TRUE(view->closeButton->gameObject()->activeSelf());
    // Closing destroys the overlay, so view must not be used after this press.
    Press(view->closeButton);
    EXPECT_EQ(heard, (std::vector<std::string>{"started", "clicked", "ended", "reward", "closed"}));
    EXPECT_FALSE(sdk->IsShowing());
    EXPECT_EQ(sdk->overlay(), nullptr);
    EXPECT_FALSE(sdk->IsRewardedVideoReady(kPlace));  // played once
}

TEST_F(LocalRewardedVideoSdkTest, SkippingBeforeTheEndClosesWithoutReward) {
    Ready();
    sdk->ShowRewardedVideo(kPlace);
    engine.RunSeconds(2);
    // Two of the five seconds have passed, so the skip button is still the active one. Skipping
    // tells closed without ended or reward.
    Press(sdk->view()->skipButton);
    EXPECT_EQ(heard, (std::vector<std::string>{"started", "closed"}));
    EXPECT_FALSE(sdk->IsShowing());

    // The test hook ends an advert without clicks, rewarded.
    sdk->LoadRewardedVideo(kPlace);
    // The first advert was used up by being shown, so a second one has to be loaded and waited
    // for.
    engine.RunSeconds(1.1f);
    heard.clear();
    sdk->ShowRewardedVideo(kPlace);
    // Called before any frame has run, so started is still waiting. The one frame below then
    // delivers all four events, in the order a watched advert would give them.
    sdk->FinishShowing(true);
    engine.RunFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"started", "ended", "reward", "closed"}));
}

// Each refused call queues a failure instead of reporting it directly, and one frame delivers all
// four in the order of the calls.
TEST_F(LocalRewardedVideoSdkTest, FailuresAreToldAsEvents) {
    sdk->LoadRewardedVideo(kPlace);  // not initialised
    // A malformed app id leaves the provider uninitialised, so the load after it fails with the
    // same message as the one before.
    sdk->Initialize("not-an-id", kKey);
    sdk->LoadRewardedVideo(kPlace);
    sdk->Initialize(kApp, kKey);
    sdk->LoadRewardedVideo("unknown");
    // Nothing was loaded for this placement, since both earlier requests for it were refused; the
    // show therefore fails through the video event, not the load event.
    sdk->ShowRewardedVideo(kPlace);
    engine.RunFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"loadFailed the SDK is not initialised",
                                               "loadFailed the SDK is not initialised",
                                               "loadFailed no such placement", "failed no advert is ready"}));
    heard.clear();
    Ready();
    sdk->ShowRewardedVideo(kPlace);
    // The second show is refused without disturbing the first: started still comes, and comes
    // first.
    sdk->ShowRewardedVideo(kPlace);
    engine.RunFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"started", "failed an advert is already playing"}));
}

// Here the provider outlives the engine, the reverse of the fixture's order. An advert that is
// loaded or playing belongs to the engine it was started in, while the initialisation carries
// over: the second engine loads again without another Initialize.
TEST(LocalRewardedVideoSdkEngineTest, AdvertsEndWithTheirEngine) {
    RegisterUIComponents();
    RegisterAdComponents();
    LocalRewardedVideoSdk sdk;
    sdk.Initialize(kApp, kKey);
    {
        Engine engine;
        sdk.LoadRewardedVideo(kPlace);
        engine.RunSeconds(1.1f);
        // No event handlers are set in this test, so the advert has to run without anyone
        // listening.
        sdk.ShowRewardedVideo(kPlace);
        EXPECT_TRUE(sdk.IsShowing());
    }
    // The engine's destructor has just run with the advert still on screen, and that alone must
    // end it.
    EXPECT_FALSE(sdk.IsShowing());
    Engine next;
    EXPECT_FALSE(sdk.IsRewardedVideoReady(kPlace));
    sdk.LoadRewardedVideo(kPlace);
    next.RunSeconds(1.1f);
    EXPECT_TRUE(sdk.IsRewardedVideoReady(kPlace));
}

}  // namespace
