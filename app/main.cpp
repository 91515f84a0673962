#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/Summary.h"
#include "engine/AudioOutput.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SceneAsset.h"
#include "engine/SilentAudioOutput.h"
#include "framework/BindableProperty.h"
#include "game/core/GameComponents.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "foodstall: %s\nTry 'foodstall --help'.\n", parsed.error.c_str());
        return 2;
    }
    const CommandLine& cl = parsed.options;
    if (cl.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("foodstall %s\n", FOODSTALL_VERSION);
        return 0;
    }
    if (!cl.dataDir.empty()) Platform::SetDataDirectory(cl.dataDir);
    if (cl.seed) Platform::SeedRandom(*cl.seed);
    if (cl.summary) return PrintSummary();

    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
    int status = 1;
    {
        Engine engine;
        // Headless runs keep sound on the game's own clock and never touch a device.
        if (cl.headless)
            AudioOutput::Set(std::make_unique<SilentAudioOutput>(
                [&engine] { return static_cast<double>(engine.unscaledTime()); }));
        Display display;
        DisplayOptions options;
        options.headless = cl.headless;
        options.frames = cl.frames;
        options.screenshot = cl.screenshot;
        if (!display.Open(options)) return 1;
        if (Scenes::Load("StartUp")) {
            std::unique_ptr<AutoPlayer> player;
            if (cl.autoplay) player = std::make_unique<AutoPlayer>(engine, cl.days);
            status = display.Run(engine);
        } else {
            Log::Error("The scene StartUp cannot be loaded");
        }
    }
    // After the engine: its audio players stop on the way out.
    AudioOutput::Set(nullptr);
    return status;
}
