#pragma once
// The busiest stretch of play, shared by the benchmarks: the settlement of a full board. All 20
// plates are unlocked and hold a food that neither vanishes nor multiplies; the day is started as
// the player would, and the settlement's last step (20 foods flying off, the customer leaving, 20
// gold labels flying to the counter, the counter counting up) is played frame by frame, day after
// day.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SceneAsset.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Screen.h"
#include "framework/BindableProperty.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/GameApp.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "game/core/PlayerModel.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/SelectItemPanel.h"

namespace bench {

constexpr float kDt = 1.0f / 60.0f;

struct Stats {
    double median = 0, p99 = 0, max = 0;
};

inline Stats Summarise(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

// Saves go to a throw-away folder, so that every run is a first start.
inline std::string FreshDataDir() {
    char tmpl[] = "/tmp/foodstall-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

// The game's components and a quiet log, once per process.
inline void SetUpProcess() {
    Log::SetConsoleOutput(std::getenv("BENCH_LOG") != nullptr);
    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
}

template <class T>
T* Open() {
    for (auto& [key, panel] : UIManager::Instance()->UIDic)
        if (T* t = dynamic_cast<T*>(panel.get())) return t;
    return nullptr;
}

inline FoodItemSystem& Items() {
    return *GameArch()->GetSystem<FoodItemSystem>();
}

inline bool StepUntil(Engine& engine, const std::function<bool()>& done, float seconds) {
    for (float t = 0; t < seconds; t += kDt) {
        if (done()) return true;
        engine.Step(kDt);
    }
    return done();
}

// A fresh game of a player who has seen the introductions, with every plate unlocked, 20 plain
// foods, and a level long enough for the run.
inline void StartFullBoard(Engine& engine) {
    Scenes::Load("StartUp");
    StepUntil(
        engine, [] { return GameApp::On && UIManager::Instance() && Open<GameSelectPanel>(); }, 10);
    engine.RunSeconds(1, kDt);  // the scene "Game" has loaded and the menu is in
    PlayerModel& player = *GameArch()->GetModel<PlayerModel>();
    for (const char* name : {"CartoonPanel", "HowToPlayAnimePanel", "ShopAnimePanel"})
        UIManager::Instance()->RemoveUIByName(name);
    player.IsFirstPlayStartAnime.SetValue(false);
    player.isFirstPlayHowToPlayAnime.SetValue(false);
    player.IsFirstPlayShopAnime.SetValue(false);
    player.SavePlayerData();
    for (int i = 0; i < 20; ++i) player.UnlockGrid(i);
    player.RemainingRounds.SetValue(1000);
    FoodItemSystem& items = Items();
    std::vector<int> plain;
    for (int id : items.GetTemplateOrder())
        if (const FoodItem* t = items.GetFoodTemplate(id); t->selfDestroyPro == 0 && t->selfMadePro == 0)
            plain.push_back(id);
    items.ClearAllInstancesPublic();
    for (auto& [id, inst] : std::map<int, FoodInstance>(items.InstanceDic.InstanceDict))
        items.RemoveFoodInstance(id);
    for (int i = 0; i < 20; ++i) items.AddFoodInstance(plain[i % plain.size()]);
    items.SaveInstanceDic();
    Open<GameSelectPanel>()->startBtn->onClick.Invoke();
}

// A fresh engine at 450 x 800 with silent sound, saves in a new folder and the random source
// seeded, so that two runs play the same frames.
struct Session {
    Session() {
        Platform::SetDataDirectory(FreshDataDir());
        Platform::SeedRandom(1);
        Screen::SetSize(450, 800);
        AudioOutput::Set(std::make_unique<SilentAudioOutput>([this] { return double(engine.unscaledTime()); }));
    }
    ~Session() {
        engine.RunFrames(1, kDt);
        AudioOutput::Set(nullptr);
    }
    Engine engine;
};

// Plays `days` settlements of a full board; step runs each frame of their last steps (it steps
// the engine, and may do more) and returns false to stop early.
inline void PlaySettlements(Engine& engine, int days, const std::function<bool()>& step) {
    StartFullBoard(engine);
    for (int day = 0; day < days; ++day) {
        StepUntil(
            engine,
            [] {
                MainViewPanel* main = Items().OpenMainView();
                return Items().fsmManager->CurrentNodeName() == "GameMoveFoodState" && main &&
                       main->CanOperate();
            },
            10);
        if (Items().FoodItemDrags.size() != 20)
            std::fprintf(stderr, "only %zu foods\n", Items().FoodItemDrags.size());
        Items().OpenMainView()->OnStartBtn();
        // The last step begins when the first food leaves its plate.
        StepUntil(
            engine,
            [] {
                for (auto& [plate, piece] : Items().FoodItemDrags) {
                    Vector3 p = piece->transform().localPosition();
                    Vector2 home = Items().GetGridPos(plate);
                    if (p.x != home.x || p.y != home.y) return true;
                }
                return false;
            },
            10);
        for (int frames = 0; !Open<SelectItemPanel>() && frames < 100000; ++frames)
            if (!step()) return;
        Open<SelectItemPanel>()->skipBtn->onClick.Invoke();
    }
}

}  // namespace bench
