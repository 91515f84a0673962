/*
 * Runs the small services against a real engine and a folder of test assets: single instances,
 * forwarded frame calls, loading of resources and scenes, and date and random helpers.
 * Asynchronous results arrive through callbacks, so the tests check that nothing has come before
 * engine.Step and look again after it. Events, clock and asset provider are static and outlive a
 * test, so what a test sets there it also undoes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "services/GlobalFunction.h"
#include "services/PrefabsPath.h"
#include "services/PublicMono.h"
#include "services/ResourcesManager.h"
#include "services/ScenesManager.h"
#include "services/ServiceComponents.h"
#include "support/LogCapture.h"

namespace {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterServiceComponents();
        RegisterServiceComponents();  // twice is harmless
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(FOODSTALL_TEST_DATA "/services"));
    }
    void TearDown() override { Assets::SetProvider(nullptr); }
    Engine engine;
};

TEST_F(ServicesTest, SingleInstanceIsTheLatestAndClearedByAnyDestroy) {
    EXPECT_EQ(ResourcesManager::Instance(), nullptr);
    auto* first = GameObject::Create("a")->AddComponent<ResourcesManager>();
    EXPECT_EQ(ResourcesManager::Instance(), first);
    EXPECT_EQ(ScenesManager::Instance(), nullptr);  // one instance per type
    auto* second = GameObject::Create("b")->AddComponent<ResourcesManager>();
    EXPECT_EQ(ResourcesManager::Instance(), second);
    GameObject::Destroy(first);
    // Destroying the older instance clears the pointer even though the second one is alive and was
    // the current one.
    EXPECT_EQ(ResourcesManager::Instance(), nullptr);
    // Created from a template by its registered name, too.
    Component* scenes = GameObject::Create("holder")->AddComponent("ScenesManager");
    EXPECT_EQ(scenes, ScenesManager::Instance());
}

TEST_F(ServicesTest, PublicMonoForwardsFrameCallsToSubscribers) {
    GameObject* app = GameObject::Create("app");
    auto* mono = app->AddComponent<PublicMono>();
    EXPECT_EQ(PublicMono::Singleton(), mono);
    EXPECT_TRUE(app->survivesSceneLoads());

    std::vector<std::string> calls;
    int update = PublicMono::OnUpdate.Add([&] { calls.push_back("update"); });
    int late = PublicMono::OnLateUpdate.Add([&] { calls.push_back("late"); });
    int fixed = PublicMono::OnFixedUpdate.Add([&] { calls.push_back("fixed"); });
    // Equal to the step below, so one Step makes exactly one fixed call.
    engine.SetFixedDeltaTime(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed", "update", "late"}));

    // Add returned the id that Remove needs. The events are static while the handlers refer to the
    // local calls, so each handler has to be removed before this test ends.
    PublicMono::OnUpdate.Remove(update);
    PublicMono::OnFixedUpdate.Remove(fixed);
    calls.clear();
    engine.Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
    PublicMono::OnLateUpdate.Remove(late);
    EXPECT_FALSE(PublicMono::OnLateUpdate.HasSubscribers());

    GameObject::Destroy(app);
    EXPECT_EQ(PublicMono::Singleton(), nullptr);
}

TEST_F(ServicesTest, FrameEventToleratesChangesWhileInvoked) {
    FrameEvent ev;
    std::vector<int> calls;
    int second = 0;
    // Takes second by reference because its id is known only after the next Add. When invoked,
    // this handler removes the one that would follow and adds another; neither runs in this round,
    // so calls holds just 1.
    ev.Add([&] {
        calls.push_back(1);
        ev.Remove(second);
        ev.Add([&] { calls.push_back(3); });
    });
    second = ev.Add([&] { calls.push_back(2); });
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(ServicesTest, ResourcesLoadByNameAndAsyncReportsOnALaterFrame) {
    const Template* cell = ResourcesManager::Load<Template>("Cell");
    ASSERT_NE(cell, nullptr);
    std::vector<const Template*> got;
    ResourcesManager::LoadAsync<Template>("Cell", [&](const Template* t) { got.push_back(t); });
    // A name that can't be loaded still gets its callback, with null, so a caller waiting for the
    // answer is not left hanging.
    ResourcesManager::LoadAsync<Template>("Missing", [&](const Template* t) { got.push_back(t); });
    ResourcesManager::LoadAsync<Template>("Plain", [&](const Template* t) { got.push_back(t); });  // a scene
    EXPECT_TRUE(got.empty());
    engine.Step(0.02f);
    // In the order of the requests, and the asynchronous load gives the same object as the direct
    // one.
    EXPECT_EQ(got, (std::vector<const Template*>{cell, nullptr, nullptr}));
    EXPECT_EQ(PrefabsPath::Item, "foodItem");
}

TEST_F(ServicesTest, ScenesManagerReportsEachOutcome) {
    std::vector<std::string> results;
    // Makes a callback that notes its label and the outcome, so one list shows which requests
    // answered and in what order.
    auto record = [&](const char* what) {
        return [&results, what](bool ok) { results.push_back(std::string(what) + (ok ? " ok" : " failed")); };
    };
    ScenesManager::LoadSceneAsync("", record("empty"));
    ScenesManager::LoadSceneAsync("Nothing", record("missing"));
    ScenesManager::LoadSceneSync("", record("empty sync"));  // no callback at all
    // Failures of the asynchronous call are reported at once, without a frame in between. The
    // synchronous call with an empty name adds no entry.
    EXPECT_EQ(results, (std::vector<std::string>{"empty failed", "missing failed"}));

    ScenesManager::LoadSceneAsync("Plain", record("async"));
    // The request alone changes nothing; the scene is swapped during the next step.
    EXPECT_EQ(engine.ActiveScene()->name(), "Untitled");
    engine.Step(0.02f);
    EXPECT_EQ(results.back(), "async ok");
    EXPECT_EQ(engine.ActiveScene()->name(), "Plain");
    ASSERT_EQ(engine.ActiveScene()->roots().size(), 2u);
    EXPECT_EQ(engine.ActiveScene()->roots()[1]->name(), "FirstCell");

    // An additional root object. The count is back at 2 after the load, which shows that the scene
    // was replaced and not added to.
    GameObject::Create("left behind");
    ScenesManager::LoadSceneSync("Plain", record("sync"));
    EXPECT_EQ(results.back(), "sync ok");
    EXPECT_EQ(engine.ActiveScene()->roots().size(), 2u);
    ScenesManager::LoadSceneSync("Plain");  // without a callback
}

TEST_F(ServicesTest, DateHelpersReadThePlatformClock) {
    // A leap day, so the cases below can tell a valid 29 February from an invalid one. The seconds
    // of the day are 46800 + 300 + 9 = 47109.
    Platform::SetClock(std::make_unique<FixedClock>(LocalDateTime{2024, 2, 29, 13, 5, 9}));
    EXPECT_EQ(GlobalFunction::GetSceFormCurrTime(), 13 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(GlobalFunction::GetDate(), "2024-02-29 13:05:09");
    struct Case {
        const char* date;
        bool same;
        bool error;
    };
    // Empty text counts as another day without an error. Text that is no valid date and time also
    // gives false, but logs one error.
    const Case cases[] = {
        {"", false, false},
        {"2024-02-29 00:00:00", true, false},
        {"2024-02-29 23:59:59", true, false},
        {"2024-02-28 13:05:09", false, false},
        {"2023-02-29 13:05:09", false, true},  // no such day
        {"2024/02/29 13:05:09", false, true},
        {"2024-02-29", false, true},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the error count starts from zero.
        LogCapture logs;
        EXPECT_EQ(GlobalFunction::IsSameDate(c.date), c.same) << c.date;
        EXPECT_EQ(logs.CountLevel(LogLevel::Error), c.error ? 1 : 0) << c.date;
    }
    // Takes the fixed clock away again, so later tests don't run at its time.
    Platform::SetClock(nullptr);
}

TEST_F(ServicesTest, RandomIndicesAreDistinctOrNone) {
    Platform::SeedRandom(7);
    auto all = GlobalFunction::GetRandomIndicesWithList(5, 5);
    ASSERT_TRUE(all.has_value());
    // Sorted because the order is random: five different indices out of five must be exactly 0 to
    // 4.
    std::vector<int> sorted = *all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    // Four different indices can't be drawn from three, so there is no value at all instead of a
    // shorter list.
    EXPECT_FALSE(GlobalFunction::GetRandomIndicesWithList(3, 4).has_value());
    auto two = GlobalFunction::GetRandomIndicesWithList(10, 2);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_NE((*two)[0], (*two)[1]);

    // The builder is shared and emptied whenever it is fetched, so its text has to be used before
    // the next fetch.
    GlobalFunction::GetStringBuilder() += "left over";
    EXPECT_EQ(GlobalFunction::GetStringBuilder(), "");
}

}  // namespace
