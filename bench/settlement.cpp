// Frame time of the busiest stretch of play: the settlement of a full board (SettlementRun.h),
// every frame of its last step measured, day after day.
//
//   bench_settlement            headless (the engine's step, no drawing) and offscreen (the step
//                               and the drawing by the software renderer at 450 x 800): median,
//                               99th percentile and maximum of each
//   bench_settlement headless   the first only
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SettlementRun.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/UIRenderer.h"

namespace {

constexpr int kDays = 4;
using Clock = std::chrono::steady_clock;

// Frames of the settlements' last steps, each the time of Engine::Step and, when drawing, of the
// UI's drawing.
std::vector<double> Run(bool draw) {
    bench::Session session;
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer ui;
    if (draw) {
        target = std::make_unique<OffscreenTarget>(450, 800);
        backend = std::make_unique<SdlRenderer>(target->renderer());
    }
    std::vector<double> frames;
    bench::PlaySettlements(session.engine, kDays, [&] {
        auto start = Clock::now();
        session.engine.Step(bench::kDt);
        if (draw) ui.Render(*backend);
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return true;
    });
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    bench::SetUpProcess();
    const char* names[] = {"settlement frame, headless (no drawing)", "settlement frame, offscreen 450 x 800"};
    const int kinds = argc > 1 && std::string(argv[1]) == "headless" ? 1 : 2;
    for (int draw = 0; draw < kinds; ++draw) {
        std::vector<double> frames = Run(draw == 1);
        GameArch()->Deinit();
        if (frames.empty()) return 1;
        bench::Stats s = bench::Summarise(frames);
        std::printf("%-42s median %7.3f ms   p99 %7.3f ms   max %7.3f ms   (%zu frames)\n", names[draw], s.median,
                    s.p99, s.max, frames.size());
    }
    return 0;
}
