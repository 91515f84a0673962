#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/MonkeyPlayer.h"
#include "app/Summary.h"
#include "app/UpdateAnswerer.h"
#include "boot/BootComponents.h"
#include "boot/BootSettings.h"
#include "boot/ImGuiLayer.h"
#include "engine/assets/AssetProvider.h"
#include "engine/assets/SceneAsset.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/ContentDirectory.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/FolderLock.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/package/Packages.h"
#include "engine/render/Fonts.h"
#include "engine/runtime/Display.h"
#include "framework/BindableProperty.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GameApp.h"
#include "game/core/GameComponents.h"
#include "game/core/JsonSaveManager.h"

namespace {

// The game cannot use its data folder: said on the terminal, and in a box when there is a window.
int RefuseToStart(const CommandLine& cl, const std::string& reason) {
    std::fprintf(stderr, "foodstall: %s\n", reason.c_str());
    if (!cl.headless)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "小吃摊", ("无法开始游戏：\n" + reason).c_str(), nullptr);
    return 1;
}

}  // namespace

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
    // The random player never touches real saves: without --data-dir it plays in a fresh folder,
    // kept only when it finds a breach.
    std::filesystem::path monkeyDir;
    if (cl.monkey && cl.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "foodstall-monkey-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "foodstall: cannot make a folder for the random player's saves in %s\n",
                         pattern.c_str());
            return 1;
        }
        monkeyDir = pattern;
        Platform::SetDataDirectory(monkeyDir);
    }
    if (!cl.dataDir.empty()) Platform::SetDataDirectory(cl.dataDir);
    if (!cl.contentDir.empty()) ContentDirectory::SetOverride(cl.contentDir);
    if (cl.seed) Platform::SeedRandom(*cl.seed);

    // The game plays from its built-in packages; a folder set in $FOODSTALL_ASSETS is read as it
    // is, without the update flow.
    const char* assetsOverride = std::getenv("FOODSTALL_ASSETS");
    bool packaged = !(assetsOverride && *assetsOverride);
    if (packaged) {
        ContentDirectory::Lookup content = ContentDirectory::Find();
        if (!content.found) {
            std::fprintf(stderr, "foodstall: %s\n", ContentDirectory::NotFoundMessage(content).c_str());
            return 1;
        }
        Packages::SetBuiltinRoot(*content.found);
        // Fonts installed with the game are used when the system has none of the family.
        Fonts::AddFontFolder(*content.found / "fonts");
        Assets::SetProvider(std::make_unique<PackageAssetProvider>(
            std::make_unique<FolderAssetProvider>(*content.found / "resources")));
    } else {
        Log::Warning("The assets are read from {0}, without the built-in packages",
                     Assets::DefaultRoot().string());
    }
    if (cl.summary) return PrintSummary(packaged);

    // One running game per data folder, and one the saves can be written to, before anything is
    // loaded from it. The lock is held until the process ends.
    std::string folderError;
    if (!Files::CheckWritableFolder(Platform::DataDirectory(), folderError)) return RefuseToStart(cl, folderError);
    std::unique_ptr<FolderLock> folderLock = FolderLock::Acquire(Platform::DataDirectory(), folderError);
    if (!folderLock) return RefuseToStart(cl, folderError);

    PlayMode playMode = PlayMode::OfflinePlayMode;
    if (BootSettings::ParsePlayMode(cl.playMode, playMode)) BootSettings::playMode = playMode;
    if (!cl.server.empty()) BootSettings::hostServerIP = cl.server;

    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
    RegisterBootComponents();
    // A new content version is taken only when the game can read its tables.
    Packages::AddContentCheck([] { return CSVDataManager::CheckTables(); });
    int status = 1;
    bool breached = false;
    if (cl.monkey) Log::SetConsoleOutput(false);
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
        options.frameTimes = cl.frameTimes;
        if (!display.Open(options)) {
            if (display.noDisplay())
                std::fputs("foodstall: no display found: run it on a desktop, or use --headless\n", stderr);
            return 1;
        }
        ImGuiLayer gui(display);
        const char* firstScene = packaged ? "Boot" : "StartUp";
        if (Scenes::Load(firstScene)) {
            std::unique_ptr<AutoPlayer> player;
            std::unique_ptr<MonkeyPlayer> monkey;
            std::unique_ptr<UpdateAnswerer> answerer;
            if (cl.autoplay)
                player = std::make_unique<AutoPlayer>(engine, cl.days, stdout, cl.player, cl.seed.value_or(0));
            else if (cl.headless)
                answerer = std::make_unique<UpdateAnswerer>(engine, cl.acceptUpdates);
            if (player && cl.fastSettlement) player->UseFastSettlement();
            if (cl.monkey)
                monkey = std::make_unique<MonkeyPlayer>(engine, cl.seed.value_or(0), cl.days > 0 ? cl.days : 30);
            status = display.Run(engine);
            if (!GameApp::StartUpFailure.empty()) status = RefuseToStart(cl, GameApp::StartUpFailure);
            if (monkey && !monkey->finished()) {
                std::printf("monkey: seed %llu: the game ended after %d days, before the run was done\n",
                            static_cast<unsigned long long>(cl.seed.value_or(0)), monkey->daysPlayed());
                status = 1;
            }
            breached = monkey && monkey->breached();
        } else {
            Log::Error("The scene {0} cannot be loaded", firstScene);
        }
    }
    // After the engine: its audio players stop on the way out.
    AudioOutput::Set(nullptr);
    Packages::Destroy();
    if (!JsonSaveManager::Flush()) Log::Error("Some progress could not be saved before the end");
    JsonSaveManager::Shutdown();
    if (!monkeyDir.empty()) {
        if (breached) {
            std::printf("  the saves of the run are kept in %s\n", monkeyDir.c_str());
        } else {
            std::error_code ec;
            std::filesystem::remove_all(monkeyDir, ec);
        }
    }
    return breached ? 1 : status;
}
