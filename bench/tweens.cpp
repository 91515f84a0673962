// One tween update with the load the board can reach: 1000 running tweens on 300 objects
// (moves, scales, anchored positions and plain values, all looping so none finishes).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"

namespace {

// Times Tweens::Update alone, without the rest of an engine frame, while the number of running
// tweens stays constant.
void BM_TweensUpdate(benchmark::State& state) {
    Log::SetConsoleOutput(false);
    Engine engine;
    Tweens::SetCapacity(1000, 100);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 300; ++i) objects.push_back(GameObject::Create("item"));
    // Sized once and never grown: the value tweens keep raw pointers to its elements, which a
    // reallocation would leave dangling.
    std::vector<float> values(1000, 0.0f);
    for (int i = 0; i < 1000; ++i) {
        // 300 divides by 4, so an object gets the same kind of tween each time: object 1 has the
        // scales 1, 301, 601 and 901.
        GameObject* obj = objects[i % objects.size()];
        // Seven durations, from 0.5 to 1.1 seconds.
        float duration = 0.5f + 0.1f * static_cast<float>(i % 7);
        Tween t;
        switch (i % 4) {
            case 0:
                t = LocalMove(obj, {100, 200, 0}, duration);
                break;
            case 1:
                t = Scale(obj, 1.5f, duration).SetEase(Ease::OutBack);
                break;
            case 2:
                t = AnchorPos(obj, {-50, 30}, duration).SetEase(Ease::InOutSine);
                break;
            default: {
                // The pointer is captured by value, so each tween reads and writes its own float;
                // obj serves just as its target.
                float* v = &values[i];
                t = Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, duration).SetTarget(obj);
            }
        }
        // Endless loops: no tween finishes and leaves the load during the measurement.
        t.SetLoops(-1, LoopType::Yoyo);
    }
    Tweens::Update(1.0f / 60, 1.0f / 60);  // every tween captures its start
    for (auto _ : state) {
        Tweens::Update(1.0f / 60, 1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = Tweens::ActiveCount();
}

}  // namespace

BENCHMARK(BM_TweensUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(10)->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
