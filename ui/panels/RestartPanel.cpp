/*
 * Asks before the game is started over. Both buttons play the exit and then remove the panel; the
 * restart button also resets the game and redraws the board. No game state is changed here, so no
 * day begins.
 */
#include "ui/panels/RestartPanel.h"

#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/NewGame.h"

void RestartPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("restartButton", restartButton);
    b.Field("closeButton", closeButton);
    b.Field("uiAnimator", uiAnimator);
}

void RestartPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    if (restartButton) restartButton->onClick.AddListener([this] { OnRestartButtonClick(); });
    if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonClick(); });
}

void RestartPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
}

void RestartPanel::OnRestartButtonClick() {
    // Tested after the exit animation, since the panel may be gone by then; in that case nothing
    // is reset.
    Ref<RestartPanel> self = this;
    PlayExitThen(uiAnimator, [self] {
        RestartPanel* panel = self.get();
        if (!panel) return;
        Log::Info("[RestartPanel] 重新开始游戏");
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<RestartPanel>();
        if (PlayerModel* player = panel->GetModel<PlayerModel>()) {
            // Reset comes first because RefreshBoard reads the days left from the model; the other
            // way round the top bar would show those of the old game.
            NewGame::Reset(*player, panel->foodItemSystem);
            NewGame::RefreshBoard(panel->GetModel<UIModel>(), *player);
        }
    });
}

void RestartPanel::OnCloseButtonClick() {
    // Captures nothing, as closing touches no member of the panel.
    PlayExitThen(uiAnimator, [] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<RestartPanel>();
    });
}
