/*
 * Prints the data tables' row counts and the player's progress to standard output. PrintSummary
 * first makes saving read-only, then does the registrations, opens the built-in package if asked,
 * and only after that adds the table component and fetches the player model. It returns 0 or 1, in
 * the manner of a process exit status.
 */
#include "app/Summary.h"

#include <cstdio>
#include <memory>
#include <string>

#include "boot/Boot.h"
#include "boot/BundleServices.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/package/Packages.h"
#include "framework/BindableProperty.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"

namespace {

// The built-in package as the boot flow opens it in offline play, without the update screens.
bool OpenBuiltinPackage(Engine& engine) {
    Packages::Initialize();
    ContentPackage& package = Packages::CreatePackage(Boot::kPackageName);
    PackageSetup setup;
    setup.mode = PackageMode::Offline;
    setup.decryption = std::make_shared<FileStreamDecryption>();
    auto init = package.InitializeAsync(setup);
    // The engine is stepped by hand while the operation is pending, for at most 600 steps of 1/60
    // s, which is 10 s of engine time. The loop may also end by running out of steps, so success
    // is tested separately.
    for (int frame = 0; frame < 600 && !init->IsDone(); ++frame) engine.Step(1.0f / 60.0f);
    if (!init->Succeeded()) {
        std::fprintf(stderr, "foodstall: the built-in content cannot be opened: %s\n", init->Error().c_str());
        return false;
    }
    Packages::SetDefaultPackage(&package);
    return true;
}

}  // namespace

int PrintSummary(bool packaged) {
    // A summary only reads: no save is written, no damaged file moved, no roll-back stored.
    JsonSaveManager::SetReadOnly(true);
    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
    Engine engine;
    if (packaged && !OpenBuiltinPackage(engine)) return 1;
    GameObject* app = GameObject::Create("GameApp");
    app->AddComponent<CSVDataManager>();
    IArchitecture* arch = GameArch();
    PlayerModel* player = arch->GetModel<PlayerModel>();

    std::printf("\n小吃摊 %s\n", FOODSTALL_VERSION);
    std::printf("data directory: %s\n\n", Platform::DataDirectory().string().c_str());
    std::printf("%-16s %6s\n", "table", "rows");
    for (auto& [name, rows] : CSVDataManager::CsvData()) std::printf("%-16s %6zu\n", name.c_str(), rows.size());
    // The stored day counts from 0, so 0 prints as day 1; DescribePage gives the stored number
    // unchanged.
    std::printf("\nlevel %d, day %d of the level (%d left), gold %d of %d, luck stars %d, plates %zu\n",
                player->CurrentLevel.Value(), player->CurrentRound.Value() + 1, player->RemainingRounds.Value(),
                player->PlayerGold.Value(), player->TargetGold.Value(), player->LuckStar.Value(),
                player->GetUnlockedGrids().size());
    for (const std::string& notice : JsonSaveManager::TakeNotices()) std::printf("\n%s\n", notice.c_str());
    arch->Deinit();
    // Counted before the packages are destroyed. Exactly 4 tables give 0; 3 or 5 give 1, although
    // the summary has been printed by then.
    bool complete = CSVDataManager::CsvData().size() == 4;
    Packages::Destroy();
    return complete ? 0 : 1;
}
