/*
 * Sells one locked plate for a luck star. DoOpen() notes which plate was tapped; OnUnlockClick()
 * checks the balance and the plate's state, takes the star, saves, removes this panel and hands
 * the plate to the main view, or straight to PlayerModel when there is no main view.
 */
#include "ui/panels/UnLockFoodSlotPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GetLuckStarPanel.h"
#include "ui/panels/MainViewPanel.h"

void UnLockFoodSlotPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("costText", costText);
    b.Field("descText", descText);
    b.Field("unlockBtn", unlockBtn);
    b.Field("closeBtn", closeBtn);
    b.Field("uiAnimator", uiAnimator);
}

void UnLockFoodSlotPanel::OnCreate() {
    playerModel = GetModel<PlayerModel>();
    uiModel = GetModel<UIModel>();
    if (unlockBtn) unlockBtn->onClick.AddListener([this] { OnUnlockClick(); });
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseClick(); });
}

void UnLockFoodSlotPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    // Without data of this type, gridIndex keeps its previous value, which is 0 at first.
    if (const UnLockFoodSlotPanelData* d = PanelDataAs<UnLockFoodSlotPanelData>()) gridIndex = d->gridIndex;
    UpdateDisplay();
}

void UnLockFoodSlotPanel::UpdateDisplay() {
    if (costText) costText->SetText(std::to_string(UNLOCK_COST));
    if (descText)
        descText->SetText("每完成 " + std::to_string(PlayerModel::UNLOCK_GRID_EVERY_N_ROUNDS) +
                          " 次交租，\n即可解锁该餐盘哦~");
}

void UnLockFoodSlotPanel::OnUnlockClick() {
    if (!playerModel) return;
    UIManager* ui = UIManager::Instance();
    // Nothing is charged here, and this panel stays open beneath the new one.
    if (playerModel->LuckStar.Value() < UNLOCK_COST) {
        Log::Info("[UnLockFoodSlotPanel] 幸运星不足");
        if (ui) ui->ShowUI<GetLuckStarPanel>();
        return;
    }
    // Must come before the payment, so that an unlocked plate never costs a star.
    if (playerModel->IsGridUnlocked(gridIndex)) {
        Log::Info("[UnLockFoodSlotPanel] 格子 {0} 已解锁", gridIndex);
        OnCloseClick();
        return;
    }
    playerModel->LuckStar.SetValue(playerModel->LuckStar.Value() - UNLOCK_COST);
    playerModel->SavePlayerData();
    Log::Info("[UnLockFoodSlotPanel] 消耗 {0} 幸运星解锁格子 {1}", UNLOCK_COST, gridIndex);
    // A local copy lets the completion callback capture the number instead of this, since the
    // panel is removed before the unlock starts.
    int plate = gridIndex;
    if (ui) ui->RemoveUI<UnLockFoodSlotPanel>();
    if (MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr)
        main->UnlockGridWithAnimation(
            plate, [plate] { Log::Info("[UnLockFoodSlotPanel] 格子 {0} 解锁完成", plate); });
    else
        playerModel->UnlockGrid(plate);
}

// With an animator, the removal waits for the exit animation's callback; without one it happens at
// once.
void UnLockFoodSlotPanel::OnCloseClick() {
    if (!uiAnimator) {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<UnLockFoodSlotPanel>();
        return;
    }
    uiAnimator->PlayExit([] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<UnLockFoodSlotPanel>();
    });
}
