/*
 * Hands the framework one shared instance of each model, of the save utility and of each system,
 * which controllers later fetch by type. GameApp adds CSVDataManager before it asks for the
 * architecture, so the tables are already loaded.
 */
#include "game/core/GameArchitecture.h"

#include <memory>

#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodMergeSystem.h"
#include "game/core/PlayerModel.h"
#include "game/core/PlayerPrefabSaveUtility.h"
#include "game/core/SceneSystem.h"
#include "game/core/UIModel.h"

void GameArchitecture::Init() {
    RegisterModel(std::make_shared<PlayerModel>());
    RegisterModel(std::make_shared<UIModel>());
    RegisterUtility(std::make_shared<PlayerPrefabSaveUtility>());
    RegisterSystem(std::make_shared<SceneSystem>());
    RegisterSystem(std::make_shared<FoodImpactSystem>());
    RegisterSystem(std::make_shared<FoodItemSystem>());
    RegisterSystem(std::make_shared<FoodMergeSystem>());
}
