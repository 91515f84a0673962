// Frame time of the busiest stretch of play: the settlement of a full board. All 20 plates are
// unlocked and hold a food; the day is started as the player would, and every frame of the
// settlement's last step (20 foods flying off, the customer leaving, 20 gold labels flying to the
// counter, the counter counting up: every tween and routine running) is measured, day after day.
//
//   bench_settlement      headless (no drawing) and offscreen (drawn by the software renderer at
//                         450 x 800), the median, 90th percentile and minimum of each
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/UIRenderer.h"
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

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kDays = 4;

using Clock = std::chrono::steady_clock;

struct Stats {
    double median, p90, min;
};

Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 9 / 10], v.front()};
}

template <class T>
T* Open() {
    for (auto& [key, panel] : UIManager::Instance()->UIDic)
        if (T* t = dynamic_cast<T*>(panel.get())) return t;
    return nullptr;
}

FoodItemSystem& Items() {
    return *GameArch()->GetSystem<FoodItemSystem>();
}

bool StepUntil(Engine& engine, const std::function<bool()>& done, float seconds) {
    for (float t = 0; t < seconds; t += kDt) {
        if (done()) return true;
        engine.Step(kDt);
    }
    return done();
}

// A fresh game with every plate unlocked, 20 foods that neither vanish nor multiply, and a level
// long enough for the run.
void StartFullBoard(Engine& engine) {
    Scenes::Load("StartUp");
    StepUntil(
        engine, [] { return GameApp::On && UIManager::Instance() && Open<GameSelectPanel>(); }, 10);
    engine.RunSeconds(1, kDt);  // the scene "Game" has loaded and the menu is in
    PlayerModel& player = *GameArch()->GetModel<PlayerModel>();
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

// Frames of the settlements' last steps, each the time of Engine::Step and, when drawing, of the
// UI's drawing.
std::vector<double> Run(bool draw) {
    Engine engine;
    AudioOutput::Set(
        std::make_unique<SilentAudioOutput>([&engine] { return double(engine.unscaledTime()); }));
    Screen::SetSize(450, 800);
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer ui;
    if (draw) {
        target = std::make_unique<OffscreenTarget>(450, 800);
        backend = std::make_unique<SdlRenderer>(target->renderer());
    }
    StartFullBoard(engine);
    std::vector<double> frames;
    for (int day = 0; day < kDays; ++day) {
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
        while (!Open<SelectItemPanel>()) {
            auto start = Clock::now();
            engine.Step(kDt);
            if (draw) ui.Render(*backend);
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (frames.size() > 100000) break;
        }
        Open<SelectItemPanel>()->skipBtn->onClick.Invoke();
    }
    engine.RunFrames(1, kDt);
    AudioOutput::Set(nullptr);
    return frames;
}

}  // namespace

int main() {
    Log::SetConsoleOutput(std::getenv("BENCH_LOG") != nullptr);
    char tmpl[] = "/tmp/foodstall-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    Platform::SetDataDirectory(dir ? dir : "/tmp");
    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
    const char* names[] = {"settlement frame, headless (no drawing)",
                           "settlement frame, offscreen 450 x 800"};
    for (int draw = 0; draw < 2; ++draw) {
        std::vector<double> frames = Run(draw == 1);
        GameArch()->Deinit();
        if (frames.empty()) return 1;
        Stats s = Summarise(frames);
        std::printf("%-42s median %7.3f ms   p90 %7.3f ms   min %7.3f ms   (%zu frames)\n", names[draw],
                    s.median, s.p90, s.min, frames.size());
    }
    return 0;
}
