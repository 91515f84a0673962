#include "ui/panels/PanelComponents.h"

#include "game/core/GameStateHooks.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameSelectPanel.h"

namespace {

// The game states reach the panels they open and close by name.
void ConnectStateHooks() {
    GameStateHooks::ShowStartGameAniPanel = [] {
        if (UIManager* ui = UIManager::Instance()) ui->ShowUIByName("StartGameAniPanel");
    };
    GameStateHooks::CloseMoveFoodPanels = [] {
        UIManager* ui = UIManager::Instance();
        if (!ui) return;
        for (const char* name : {"GetLuckStarPanel", "FoodShopPanel", "BagPanel", "UnLockFoodSlotPanel"})
            ui->RemoveUIByName(name);
    };
}

}  // namespace

void RegisterPanelComponents() {
    UIManager::RegisterPanel<GameSelectPanel>();
    ConnectStateHooks();
}
