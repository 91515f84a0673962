#include "game/core/GameStates.h"

#include "engine/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/PanelDataRecords.h"
#include "ui/panels/StartGameAniPanel.h"

void GameReadyState::OnEnter() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    Log::Info("enter gameReadyState");
}
void GameReadyState::OnExit() {
    Log::Info("exit gameReadyState");
}

void GameShowAniState::OnEnter() {
    Log::Info("enter GameShowAniState");
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI<StartGameAniPanel>();
}
void GameShowAniState::OnExit() {
    Log::Info("exit GameShowAniState");
}

void GameMoveFoodState::SwitchOperateOff() const {
    if (MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr) main->SetCanOperate(false);
}

void GameMoveFoodState::OnEnter() {
    Log::Info("enter MoveFoodState");
    uiModel = GetModel<UIModel>();
    SwitchOperateOff();
}
void GameMoveFoodState::OnExit() {
    Log::Info("exit MoveFoodState");
    SwitchOperateOff();
    if (UIManager* ui = UIManager::Instance())
        for (const char* panel : {"GetLuckStarPanel", "FoodShopPanel", "BagPanel", "UnLockFoodSlotPanel"})
            ui->RemoveUIByName(panel);
}

void GameSettlementState::OnEnter() {
    Log::Info("enter GameSettlementState");
    foodItemSystem = GetSystem<FoodItemSystem>();
    uiModel = GetModel<UIModel>();
    if (foodItemSystem) foodItemSystem->StartSettlement();
}
void GameSettlementState::OnExit() {
    Log::Info("exit GameSettlementState");
}

void GameEndState::OnEnter() {
    Log::Info("[GameEndState] 游戏失败，进入结束状态");
    foodItemSystem = GetSystem<FoodItemSystem>();
    playerModel = GetModel<PlayerModel>();
    UIManager* ui = UIManager::Instance();
    if (playerModel && ui)
        ui->ShowUIByName("OverStroePanel", OverStroePanelData{playerModel->PlayerGold.Value(),
                                                              playerModel->TargetGold.Value(),
                                                              playerModel->CurrentLevel.Value()});
}
void GameEndState::OnExit() {
    Log::Info("[GameEndState] 退出结束状态");
}
