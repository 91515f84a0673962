#include "game/core/GameArchitecture.h"

#include <memory>

#include "game/core/PlayerModel.h"
#include "game/core/PlayerPrefabSaveUtility.h"
#include "game/core/SceneSystem.h"
#include "game/core/UIModel.h"

void GameArchitecture::Init() {
    RegisterModel(std::make_shared<PlayerModel>());
    RegisterModel(std::make_shared<UIModel>());
    RegisterUtility(std::make_shared<PlayerPrefabSaveUtility>());
    RegisterSystem(std::make_shared<SceneSystem>());
}
