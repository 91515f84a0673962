/*
 * Reset changes the model and the pieces on the board. RefreshBoard then copies the result to the
 * panels the UI model knows, so it has to run second.
 */
#include "ui/panels/NewGame.h"

#include "game/board/FoodItemSystem.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/TopViewPanel.h"

namespace NewGame {

void Reset(PlayerModel& player, FoodItemSystem* items) {
    player.PlayerGold.SetValue(0);
    if (items) items->ClearAllInstancesPublic();
    player.ResetGridsToInitial();
    if (items) items->ResetAllNpcs();
    // Without an item system there is no level table to read, and level 1 falls back to 10 days
    // and a target of 100.
    auto [days, target] = items ? items->GetLevelConfigFromCSV(1) : std::pair{10, 100};
    player.InitLevel(1, days, target);
}

void RefreshBoard(UIModel* uiModel, PlayerModel& player) {
    if (!uiModel) return;
    if (MainViewPanel* main = uiModel->MainViewPanel.get()) main->RefreshLockDisplay();
    if (TopViewPanel* top = uiModel->TopViewPanel.get()) top->UpdateRemainDay(player.RemainingRounds.Value());
}

}  // namespace NewGame
