// Frame time of the menu: the game is started as the player sees it (loading bar, then the menu),
// then 300 frames are stepped and drawn and the median is reported.
//
//   bench_menu_render                      offscreen, software renderer, 450 x 800 and 1080 x 1920
//   bench_menu_render --window             in a window with SDL's accelerated renderer (needs a
//                                          display, e.g. Xvfb): unpaced and paced to 60 frames/s
//   bench_menu_render --png FILE W H       also saves the menu at that size
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "engine/runtime/Display.h"
#include "engine/ui/UIRenderer.h"
#include "framework/BindableProperty.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"

namespace {

constexpr int kFrames = 300;
constexpr float kDt = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    double median, p90, min;
};

Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 9 / 10], v.front()};
}

void Print(const char* what, const Stats& s) {
    std::printf("%-44s median %7.3f ms   p90 %7.3f ms   min %7.3f ms\n", what, s.median, s.p90, s.min);
}

// Saves go to a throw-away folder so that every run is a first start.
std::string FreshDataDir() {
    char tmpl[] = "/tmp/foodstall-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

// Starts the game and steps past the loading bar and the menu's entrance.
void StartGame(Engine& engine) {
    Scenes::Load("StartUp");
    engine.RunFrames(260, kDt);
}

void Offscreen(int width, int height, const char* png) {
    Engine engine;
    Screen::SetSize(width, height);
    StartGame(engine);
    OffscreenTarget target(width, height);
    SdlRenderer backend(target.renderer());
    UIRenderer ui;
    ui.Render(backend);  // textures and glyphs are made once, as in a running game
    std::vector<double> frames;
    for (int i = 0; i < kFrames; ++i) {
        auto t0 = Clock::now();
        engine.Step(kDt);
        ui.Render(backend);
        SDL_RenderFlush(target.renderer());
        frames.push_back(Ms(Clock::now() - t0));
    }
    char what[64];
    std::snprintf(what, sizeof what, "offscreen %dx%d (software)", width, height);
    Print(what, Summarise(frames));
    if (png) target.SavePng(png);
    GameArch()->Deinit();
}

int Window() {
    Engine engine;
    Display display;
    DisplayOptions o;
    if (!display.Open(o)) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(display.renderer(), &info);
    std::printf("window renderer: %s%s, drawable %dx%d\n", info.name,
                (info.flags & SDL_RENDERER_ACCELERATED) ? " (accelerated)" : "", Screen::width(),
                Screen::height());
    Scenes::Load("StartUp");
    for (int i = 0; i < 260; ++i) display.Frame(engine);

    auto run = [&](const char* what) {
        std::vector<double> frames;
        for (int i = 0; i < kFrames; ++i) {
            auto t0 = Clock::now();
            display.Frame(engine);
            frames.push_back(Ms(Clock::now() - t0));
        }
        Print(what, Summarise(frames));
    };
    engine.application().targetFrameRate = 0;
    run("window, unpaced (work per frame)");
    engine.application().targetFrameRate = 60;
    run("window, paced to 60 frames/s");
    GameArch()->Deinit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleOutput(false);
    std::string data = FreshDataDir();
    Platform::SetDataDirectory(data);
    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
    AudioOutput::Set(std::make_unique<SilentAudioOutput>());  // the sounds' cost is not the menu's
    int status = 0;
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
        status = Window();
    } else if (argc > 4 && std::strcmp(argv[1], "--png") == 0) {
        Offscreen(std::atoi(argv[3]), std::atoi(argv[4]), argv[2]);
    } else {
        Offscreen(450, 800, nullptr);
        Offscreen(1080, 1920, nullptr);
    }
    AudioOutput::Set(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return status;
}
