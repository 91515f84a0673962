#include "game/core/GameApp.h"

#include <exception>
#include <memory>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GlobalDef.h"
#include "game/core/StartUpCompletedEvent.h"
#include "services/AdSettings.h"
#include "services/AudioManager.h"
#include "services/PlayAds.h"
#include "services/PublicMono.h"
#include "services/ResourcesManager.h"
#include "services/ScenesManager.h"
#include "services/Timer.h"
#include "ui/panels/SaveNoticePanel.h"

void GameApp::OnCreate() {
    On = false;
    StartUpFailure.clear();
    gameObject()->SetSurvivesSceneLoads();
    if (Engine* engine = Engine::Current()) {
        ApplicationSettings& app = engine->application();
        app.runInBackground = true;
        app.vSyncCount = 0;
        app.targetFrameRate = 60;
    }
}

void GameApp::OnStart() {
    StartRoutine(StartUp());
}

Routine GameApp::StartUp() {
    GameObject* go = gameObject();
    // The advertising network's ids are settings of the build, read before the SDK comes up.
    AdSettings ads = AdSettings::Load();
    GlobalDef::APPID = ads.appId;
    GlobalDef::APPKEY = ads.appKey;
    PlayAds::appId = GlobalDef::APPID;
    PlayAds::appKey = GlobalDef::APPKEY;
    // Each service is created and initialised as it is added: the tables are loaded before the
    // architecture's systems read them. A table that cannot be read leaves nothing to play with:
    // start-up stops here, says why, and the game ends instead of showing an empty board.
    try {
        go->AddComponent<CSVDataManager>();
        go->AddComponent<PublicMono>();
        go->AddComponent<ScenesManager>();
        go->AddComponent<ResourcesManager>();
        go->AddComponent<AudioManager>();
        go->AddComponent<Timer>();
        go->AddComponent<PlayAds>();

        GetArchitecture();
    } catch (const std::exception& e) {
        StartUpFailure = std::string("游戏数据无法读取：") + e.what();
        Log::Error("{0}", StartUpFailure);
        if (Engine* engine = Engine::Current()) engine->application().quitRequested = true;
        co_return;
    }

    // Shared with the callback, which may outlive this routine.
    struct Load {
        bool done = false;
        const Template* asset = nullptr;
    };
    auto load = std::make_shared<Load>();
    ResourcesManager::LoadAsync<Template>("UI", [load](const Template* t) {
        load->asset = t;
        load->done = true;
    });
    WaitUntil loaded{[load] { return load->done; }};
    co_await loaded;
    _handle = load->asset;

    if (_handle) _handle->Instantiate(nullptr);
    SendEvent<StartUpCompletedEvent>();
    On = true;
    // Damaged saves found while the game loaded, and failed saves later, are told on screen,
    // once the canvas has started.
    co_await NextFrame{};
    SaveNoticePanel::ListenToSaves();
}
