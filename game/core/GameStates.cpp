/*
 * Carries out what happens when the state machine enters or leaves each state. States that need a
 * model or system fetch it on entry, and panels are reached only through GameStateHooks, each hook
 * being tested first because it may be unset. No state here names its successor.
 */
#include "game/core/GameStates.h"

#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/GameStateHooks.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"

void GameReadyState::OnEnter() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    Log::Info("enter gameReadyState");
}
void GameReadyState::OnExit() {
    Log::Info("exit gameReadyState");
}

void GameShowAniState::OnEnter() {
    Log::Info("enter GameShowAniState");
    // A new day begins only once the last one's end (or the level's) is on the disk.
    JsonSaveManager::AwaitCommitted();
    if (GameStateHooks::ShowStartGameAniPanel) GameStateHooks::ShowStartGameAniPanel();
}
void GameShowAniState::OnExit() {
    Log::Info("exit GameShowAniState");
}

// Relies on uiModel, which is null until OnEnter has fetched it; the hook is skipped while no main
// view is known.
void GameMoveFoodState::SwitchOperateOff() const {
    if (uiModel && uiModel->MainViewPanel.get() && GameStateHooks::SetCanOperate)
        GameStateHooks::SetCanOperate(false);
}

void GameMoveFoodState::OnEnter() {
    Log::Info("enter MoveFoodState");
    uiModel = GetModel<UIModel>();
    // Operation is switched off on entry as well as on exit; nothing in this class switches it on.
    SwitchOperateOff();
}
void GameMoveFoodState::OnExit() {
    Log::Info("exit MoveFoodState");
    SwitchOperateOff();
    if (GameStateHooks::CloseMoveFoodPanels) GameStateHooks::CloseMoveFoodPanels();
}

void GameSettlementState::OnEnter() {
    Log::Info("enter GameSettlementState");
    foodItemSystem = GetSystem<FoodItemSystem>();
    uiModel = GetModel<UIModel>();
    // Runs inside the Transition call, when this state is already current.
    if (foodItemSystem) foodItemSystem->StartSettlement();
}
void GameSettlementState::OnExit() {
    Log::Info("exit GameSettlementState");
}

void GameEndState::OnEnter() {
    Log::Info("[GameEndState] 游戏失败，进入结束状态");
    foodItemSystem = GetSystem<FoodItemSystem>();
    playerModel = GetModel<PlayerModel>();
    // The three values are read at the moment of entry, so the panel gets a snapshot.
    if (playerModel && GameStateHooks::ShowOverStroePanel)
        GameStateHooks::ShowOverStroePanel(playerModel->PlayerGold.Value(), playerModel->TargetGold.Value(),
                                           playerModel->CurrentLevel.Value());
}
void GameEndState::OnExit() {
    Log::Info("[GameEndState] 退出结束状态");
}
