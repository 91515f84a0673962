#include "app/Summary.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "framework/BindableProperty.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "game/core/PlayerModel.h"

int PrintSummary() {
    ComparerAutoRegister::AutoRegister();
    RegisterGameComponents();
    Engine engine;
    GameObject* app = GameObject::Create("GameApp");
    app->AddComponent<CSVDataManager>();
    IArchitecture* arch = GameArch();
    PlayerModel* player = arch->GetModel<PlayerModel>();

    std::printf("\n小吃摊 %s\n", FOODSTALL_VERSION);
    std::printf("data directory: %s\n\n", Platform::DataDirectory().string().c_str());
    std::printf("%-16s %6s\n", "table", "rows");
    for (auto& [name, rows] : CSVDataManager::CsvData()) std::printf("%-16s %6zu\n", name.c_str(), rows.size());
    std::printf("\nlevel %d, day %d of the level (%d left), gold %d of %d, luck stars %d, plates %zu\n",
                player->CurrentLevel.Value(), player->CurrentRound.Value() + 1, player->RemainingRounds.Value(),
                player->PlayerGold.Value(), player->TargetGold.Value(), player->LuckStar.Value(),
                player->GetUnlockedGrids().size());
    arch->Deinit();
    return CSVDataManager::CsvData().size() == 4 ? 0 : 1;
}
