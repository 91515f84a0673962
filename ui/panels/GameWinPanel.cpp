/*
 * Carries a win over into a new game: the click plays the exit animation, then Restart removes the
 * panel, resets the player's data, refreshes the board and hands control to the state machine.
 */
#include "ui/panels/GameWinPanel.h"

#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/NewGame.h"

void GameWinPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("restartButton", restartButton);
    b.Field("uiAnimator", uiAnimator);
}

void GameWinPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    if (restartButton) restartButton->onClick.AddListener([this] { OnRestartButtonClick(); });
}

void GameWinPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
}

void GameWinPanel::OnRestartButtonClick() {
    // The exit animation can outlast the panel, so the callback tests this reference before
    // calling Restart.
    Ref<GameWinPanel> self = this;
    auto restart = [self] {
        if (self) self->Restart();
    };
    PlayExitThen(uiAnimator, std::move(restart));
}

void GameWinPanel::Restart() {
    Log::Info("[GameWinPanel] 游戏胜利，重新开始游戏");
    if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<GameWinPanel>();
    if (PlayerModel* player = GetModel<PlayerModel>()) {
        NewGame::Reset(*player, foodItemSystem);
        NewGame::RefreshBoard(GetModel<UIModel>(), *player);
    }
    // Comes last, so that the state is entered with the data already reset.
    if (foodItemSystem && foodItemSystem->fsmManager)
        foodItemSystem->fsmManager->Transition("GameShowAniState");
}
