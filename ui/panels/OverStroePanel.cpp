/*
 * Shows the figures of a lost game and leads into the first day of the next one. The record it is
 * opened with fills three texts. A click then runs OnRestartButtonClick, the exit animation and
 * Restart in turn. Restart does not reset the model: it redraws the board from it and changes the
 * game state.
 */
#include "ui/panels/OverStroePanel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/NewGame.h"

void OverStroePanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("finalGoldText", finalGoldText);
    b.Field("targetGoldText", targetGoldText);
    b.Field("levelText", levelText);
    b.Field("restartButton", restartButton);
    b.Field("uiAnimator", uiAnimator);
}

void OverStroePanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    if (restartButton) restartButton->onClick.AddListener([this] { OnRestartButtonClick(); });
}

void OverStroePanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    const OverStroePanelData* d = PanelDataAs<OverStroePanelData>();
    // Opened without a record, the texts keep what they showed and the button still works.
    if (!d) return;
    if (finalGoldText) finalGoldText->SetText(std::to_string(d->finalGold));
    if (targetGoldText) targetGoldText->SetText(std::to_string(d->targetGold));
    if (levelText) levelText->SetText(std::to_string(d->reachedLevel));
}

void OverStroePanel::OnRestartButtonClick() {
    // The exit plays before the callback runs, so the callback tests the Ref in case the panel is
    // gone by then.
    Ref<OverStroePanel> self = this;
    auto restart = [self] {
        if (self) self->Restart();
    };
    PlayExitThen(uiAnimator, std::move(restart));
}

void OverStroePanel::Restart() {
    Log::Info("[OverStroePanel] 点击重新开始按钮");
    // Members are still read after this call, so the panel object must outlive its removal from
    // the UI.
    if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<OverStroePanel>();
    if (PlayerModel* player = GetModel<PlayerModel>()) NewGame::RefreshBoard(GetModel<UIModel>(), *player);
    if (foodItemSystem && foodItemSystem->fsmManager)
        foodItemSystem->fsmManager->Transition("GameShowAniState");
}
