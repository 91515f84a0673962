// One headless frame with the load of a busy board: 300 live objects with a per-frame component,
// 1000 running tweens and 50 timers in flight (restarted as they fire).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "services/ServiceComponents.h"
#include "services/Timer.h"

namespace {

// Its frame work is a single addition, so 300 of them mostly show what it costs the engine to
// reach each component.
class Spinner : public Component {
public:
    float angle = 0;

protected:
    void OnFrame() override { angle += Time::deltaTime(); }
};

// The callback starts the next timer with the same delay, so each call made from outside keeps one
// timer in flight for good. The delay is captured by value because the call that started the timer
// has returned by the time it fires.
void KeepTimer(float delay) {
    Timer::StartSecondsTimer(delay, [delay] { KeepTimer(delay); });
}

void BM_EngineFrame(benchmark::State& state) {
    Log::SetConsoleOutput(false);
    RegisterServiceComponents();
    Engine engine;
    Tweens::SetCapacity(1000, 100);
    GameObject* root = GameObject::Create("root");
    std::vector<GameObject*> objects;
    for (int i = 0; i < 300; ++i) {
        GameObject* g = GameObject::Create("item", root);
        g->AddComponent<Spinner>();
        objects.push_back(g);
    }
    for (int i = 0; i < 1000; ++i) {
        // 1000 tweens over 300 objects: the first 100 objects carry four, the others three. As 300
        // divides by 3, an object gets the same kind each time; object 0 has the moves 0, 300, 600
        // and 900.
        GameObject* obj = objects[i % objects.size()];
        // Nine durations from 0.4 to 1.2 seconds, so the loops do not all turn round in the same
        // frame.
        float d = 0.4f + 0.1f * static_cast<float>(i % 9);
        Tween t = (i % 3 == 0)   ? LocalMove(obj, {100, 200, 0}, d)
                  : (i % 3 == 1) ? Scale(obj, 1.3f, d).SetEase(Ease::OutBack)
                                 : AnchorPos(obj, {-50, 30}, d).SetEase(Ease::InOutSine);
        // Endless loops keep the count at 1000 however many iterations the benchmark runs.
        t.SetLoops(-1, LoopType::Yoyo);
    }
    // Delays run from 0.05 to 0.54 seconds.
    for (int i = 0; i < 50; ++i) KeepTimer(0.05f + 0.01f * static_cast<float>(i));
    engine.RunFrames(10);  // every tween and timer is running
    for (auto _ : state) {
        engine.Step(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = Tweens::ActiveCount();
    state.counters["components"] = static_cast<double>(engine.liveComponentCount());
}

}  // namespace

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
