/*
 * Runs the StartUp scene in the test engine and follows it until the menu stands over the Game
 * scene. Two things go on side by side: the start-up, which brings up tables, models and UI, sends
 * its completion event and then turns GameApp::On, and the loading bar, which fills over three
 * seconds and then asks for the menu and the scene. The tests watch both through event hooks and
 * the bar's fields while they step the engine. Others run the bar without the StartUp scene, bring
 * the UI up late, or feed the start-up a broken table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Files.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GameApp.h"
#include "game/core/GlobalDef.h"
#include "game/core/PlayerModel.h"
#include "game/core/SceneSystem.h"
#include "game/core/StartUpCompletedEvent.h"
#include "game/core/StartUpController.h"
#include "game/core/UIModel.h"
#include "services/AdSettings.h"
#include "support/GameTestSupport.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"

namespace {

class GameStartUpTest : public GameTest {
  protected:
    // The hook is static and outlives the test, while the function a test puts there refers to
    // that test's local variables. An empty one replaces it so that a later start-up does not call
    // into a finished test.
    void TearDown() override {
        Architecture<GameArchitecture>::OnRegisterPatch() = [](GameArchitecture&) {};
    }
    // ForEachRoot visits the remaining roots even after a match, so the check on found keeps the
    // first one.
    GameObject* FindObject(const std::string& name) {
        GameObject* found = nullptr;
        engine.ForEachRoot([&](GameObject* r) {
            if (!found) found = r->FindDeep(name);
        });
        return found;
    }
    StartUpController* Controller() {
        GameObject* go = FindObject("LoadingCanvas");
        return go ? go->GetComponent<StartUpController>() : nullptr;
    }
    // Before the UI root exists there is no manager to ask, which counts as a closed menu.
    bool MenuOpen() {
        UIManager* ui = UIManager::Instance();
        if (!ui) return false;
        for (auto& [key, panel] : ui->UIDic)
            if (key == "GameSelectPanel") return true;
        return false;
    }
};

TEST_F(GameStartUpTest, EverythingIsReadyWhenStartUpCompletedIsSent) {
    // The architecture is made by the start-up itself; listen from its creation on.
    struct Seen {
        int events = 0;
        std::size_t tables = 0;
        // on starts as true so that the later check for false passes only if the handler ran and
        // read the flag.
        bool initialised = false, models = false, ui = false, on = true;
    } seen;
    Architecture<GameArchitecture>::OnRegisterPatch() = [&](GameArchitecture& arch) {
        arch.RegisterEvent<StartUpCompletedEvent>([&](StartUpCompletedEvent) {
            // The state is recorded inside the handler, because a look after the frames have run
            // would show the end state and not what a listener finds.
            ++seen.events;
            seen.tables = CSVDataManager::CsvData().size();
            seen.initialised = static_cast<GameArchitecture*>(GameArch())->Inited();
            seen.models = GameArch()->GetModel<PlayerModel>()->Initialized() &&
                          GameArch()->GetModel<UIModel>()->Initialized() &&
                          GameArch()->GetSystem<SceneSystem>()->Initialized();
            seen.ui = UIManager::Instance() != nullptr;
            seen.on = GameApp::On;
        });
    };
    ASSERT_TRUE(Scenes::Load("StartUp"));
    EXPECT_FALSE(GameApp::On);
    engine.RunFrames(5);

    EXPECT_EQ(seen.events, 1);
    EXPECT_EQ(seen.tables, 4u);
    EXPECT_TRUE(seen.initialised);
    EXPECT_TRUE(seen.models);
    EXPECT_TRUE(seen.ui);
    // The event goes out before the switch is turned on: a listener still reads false, and only
    // afterwards does On become true.
    EXPECT_FALSE(seen.on);
    EXPECT_TRUE(GameApp::On);

    GameObject* app = FindObject("GameApp");
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->survivesSceneLoads());
    std::vector<std::string> services;
    for (auto& c : app->components()) services.push_back(c->TypeName());
    // The list is compared in order, so adding a service or changing the order in which they are
    // attached has to be reflected here.
    EXPECT_EQ(services, (std::vector<std::string>{"GameApp", "CSVDataManager", "PublicMono", "ScenesManager",
                                                  "ResourcesManager", "AudioManager", "Timer", "PlayAds"}));
    // The advertising ids come from the settings, filled in before the SDK is brought up.
    EXPECT_EQ(GlobalDef::APPID, AdSettings::Load().appId);
    EXPECT_EQ(GlobalDef::APPKEY, AdSettings::Load().appKey);
    EXPECT_FALSE(GlobalDef::APPID.empty());
    EXPECT_TRUE(engine.application().runInBackground);
    EXPECT_EQ(engine.application().vSyncCount, 0);
    EXPECT_EQ(engine.application().targetFrameRate, 60);
}

TEST_F(GameStartUpTest, TheMenuOpensOnTheFrameAfterTheBarIsFullAndGameLoadsOnce) {
    ASSERT_TRUE(Scenes::Load("StartUp"));
    std::vector<std::string> unloaded;
    engine.AddSceneUnloadedListener([&](const std::string& name) { unloaded.push_back(name); });
    StartUpController* bar = Controller();
    ASSERT_NE(bar, nullptr);

    const float dt = 0.25f;  // twelve frames make exactly 3 s
    int frames = 0;
    // The limit of 100 frames ends the loop if the bar stops advancing; the count of 12 then fails
    // instead of the test hanging.
    while (bar->currProcessTime < StartUpController::processTime && frames < 100) {
        engine.Step(dt);
        ++frames;
        EXPECT_FALSE(MenuOpen()) << "frame " << frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_FLOAT_EQ(bar->currProcess, 1.0f);
    EXPECT_FLOAT_EQ(bar->processIma->fillAmount(), 1.0f);
    EXPECT_FALSE(bar->finished());

    engine.Step(dt);
    EXPECT_TRUE(MenuOpen());
    EXPECT_TRUE(bar->finished());
    engine.RunFrames(30, dt);
    EXPECT_TRUE(MenuOpen());
    ASSERT_NE(engine.ActiveScene(), nullptr);
    EXPECT_EQ(engine.ActiveScene()->name(), "Game");
    // A second load of Game would unload the first one and add its name here, so this list also
    // shows that the scene was loaded once.
    EXPECT_EQ(unloaded, std::vector<std::string>{"StartUp"});
    EXPECT_EQ(Playing("main"), 1);  // one opening, one music
    // The menu sits in the surviving UI above the new scene.
    GameObject* menu = UIManager::Instance()->GetGameObject<GameSelectPanel>("")->gameObject();
    EXPECT_TRUE(menu->activeInHierarchy());
    EXPECT_TRUE(menu->root()->survivesSceneLoads());
}

TEST_F(GameStartUpTest, TheBarFillsTheRiderRidesAndTheStripesDriftLeft) {
    ASSERT_TRUE(Scenes::Load("StartUp"));
    StartUpController* bar = Controller();
    ASSERT_NE(bar, nullptr);
    const float dt = 0.125f;
    engine.Step(dt);
    float width = bar->processIma->transform().rect().width;
    // The first step has already measured the bar's width into iconProcess, which the rider's
    // position below depends on.
    EXPECT_FLOAT_EQ(bar->iconProcess, width);
    // With the step above this makes 12 steps of 0.125 s, so 1.5 of 3 s and a fill of 0.5.
    engine.RunFrames(11, dt);  // 1.5 s
    EXPECT_FLOAT_EQ(bar->currProcess, 0.5f);
    EXPECT_FLOAT_EQ(bar->processIma->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(bar->material->fillAmount(), 0.5f);
    Vector3 rider = bar->loadingIcon->transform().localPosition();
    // The rider's x is the filled part of the width minus half the width, as it is measured from
    // the middle of the bar. Half full gives 0, and three quarters full gives a quarter of the
    // width to the right.
    EXPECT_FLOAT_EQ(rider.x, 0.5f * width - 0.5f * width);
    EXPECT_FLOAT_EQ(rider.y, 0);
    // 1.5 s at 0.3 widths a second: the picture moved 0.45 of a tile to the left.
    EXPECT_NEAR(bar->material->textureOffset().x, 1 - 0.45f, 1e-4f);
    engine.RunFrames(6, dt);  // 2.25 s
    EXPECT_FLOAT_EQ(bar->loadingIcon->transform().localPosition().x, 0.75f * width - 0.5f * width);
}

TEST_F(GameStartUpTest, ABarThatOutlivesTheSceneLoadStillSwitchesOnce) {
    // However long the load of "Game" takes, the menu and the load are asked for once.
    GameObject* go = GameObject::Create("Bar");
    // Loading Game would otherwise destroy the object; this way the bar is still updated after it
    // has asked for the switch.
    go->SetSurvivesSceneLoads();
    StartUpController* bar = go->AddComponent<StartUpController>();
    int gameUnloads = 0;
    engine.AddSceneUnloadedListener([&](const std::string& name) { gameUnloads += name == "Game"; });
    engine.RunFrames(300);
    EXPECT_TRUE(bar->finished());
    ASSERT_NE(engine.ActiveScene(), nullptr);
    EXPECT_EQ(engine.ActiveScene()->name(), "Game");
    // If the surviving bar asked again, the second load would unload the Game scene already there
    // and raise this count.
    EXPECT_EQ(gameUnloads, 0);
}

// The UI root (and its panel manager) may come up only after the bar has run out: the menu opens
// as soon as it does.
TEST_F(GameStartUpTest, AMenuAskedForBeforeThePanelManagerIsUpOpensWhenItComes) {
    GameObject* go = GameObject::Create("Bar");
    go->SetSurvivesSceneLoads();
    StartUpController* bar = go->AddComponent<StartUpController>();
    engine.RunFrames(240);
    ASSERT_TRUE(bar->finished());
    // The bar finishes without a panel manager, so its request for the menu has to be kept until
    // the root is created below.
    EXPECT_EQ(UIManager::Instance(), nullptr);
    GameObject* root = Assets::Load<Template>("UI")->Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    engine.RunFrames(2);
    EXPECT_TRUE(MenuOpen());
    // More frames give a request that was not cleared the chance to open a second menu.
    engine.RunFrames(30);
    int menus = 0;
    for (auto& [key, panel] : UIManager::Instance()->UIDic) menus += key == "GameSelectPanel";
    EXPECT_EQ(menus, 1);
}

TEST_F(GameStartUpTest, AnUnreadableTableStopsStartUpWithItsReasonAndEndsTheGame) {
    // The apple's probability is not a number.
    auto table = Files::ReadText(Assets::DefaultRoot() / "tables/foodItemCSV.csv");
    ASSERT_TRUE(table);
    // The line break and the comma pin the match to the row whose id is exactly 1, not 10 or 21.
    // The cell is then searched from that row onwards.
    std::size_t row = table->find("\n1,");
    ASSERT_NE(row, std::string::npos);
    std::size_t cell = table->find(",70,", row);
    ASSERT_NE(cell, std::string::npos);
    table->replace(cell, 4, ",7x,");
    TempDir broken;
    std::filesystem::create_directories(broken.path() / "tables");
    std::ofstream(broken.path() / "tables/foodItemCSV.csv") << *table;
    // The folder holds just this one table, yet the StartUp scene still loads below, so the other
    // assets stay reachable.
    UseTestAssets(broken.path());

    ASSERT_TRUE(Scenes::Load("StartUp"));
    engine.RunFrames(5);
    EXPECT_FALSE(GameApp::On);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(engine.application().quitRequested);
    // The message has to carry the general reason, the table's name and the offending cell text,
    // so that the data can be corrected from it.
    EXPECT_NE(GameApp::StartUpFailure.find("游戏数据无法读取"), std::string::npos) << GameApp::StartUpFailure;
    EXPECT_NE(GameApp::StartUpFailure.find("foodItemCSV"), std::string::npos) << GameApp::StartUpFailure;
    EXPECT_NE(GameApp::StartUpFailure.find("7x"), std::string::npos) << GameApp::StartUpFailure;
}

}  // namespace
