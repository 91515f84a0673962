/*
 * Trades a watched advert for a luck star. A click checks the daily limit and requests the advert;
 * the reward callback then raises both counters, saves and closes the panel. UpdateDisplay derives
 * the remaining count and the button's state from PlayerModel, so the panel keeps no count of its
 * own.
 */
#include "ui/panels/GetLuckStarPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/PlayAds.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"

void GetLuckStarPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("descText", descText);
    b.Field("remainCountText", remainCountText);
    b.Field("watchAdBtn", watchAdBtn);
    b.Field("closeBtn", closeBtn);
    b.Field("uiAnimator", uiAnimator);
}

void GetLuckStarPanel::OnCreate() {
    playerModel = GetModel<PlayerModel>();
    uiModel = GetModel<UIModel>();
    if (watchAdBtn) watchAdBtn->onClick.AddListener([this] { OnWatchAdClick(); });
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseClick(); });
}

void GetLuckStarPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    UpdateDisplay();
}

void GetLuckStarPanel::UpdateDisplay() {
    if (!playerModel) return;
    int remaining = playerModel->GetRemainingAdCount();
    bool allowed = playerModel->CanWatchAd();
    if (descText) descText->SetText("观看广告可获得1颗幸运星");
    if (remainCountText)
        remainCountText->SetText(std::to_string(remaining) + "/" +
                                 std::to_string(PlayerModel::MAX_AD_WATCH_PER_DAY));
    if (watchAdBtn) watchAdBtn->SetInteractable(allowed);
}

void GetLuckStarPanel::OnWatchAdClick() {
    if (!playerModel) return;
    // Checked again at the click, since the button's state dates from the last UpdateDisplay;
    // refreshing here brings it up to date.
    if (!playerModel->CanWatchAd()) {
        Log::Info("[GetLuckStarPanel] 今日广告次数已用完");
        UpdateDisplay();
        return;
    }
    // The advert may end after the panel is gone; then the callback does nothing.
    Ref<GetLuckStarPanel> self = this;
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, [self](RewardType) {
        if (self) self->OnAdRewarded();
    });
}

void GetLuckStarPanel::OnAdRewarded() {
    if (!playerModel) return;
    // Count and star rise together before the one save: 2 adverts and 5 stars become 3 and 6.
    playerModel->TodayAdWatchCount.SetValue(playerModel->TodayAdWatchCount.Value() + 1);
    playerModel->LuckStar.SetValue(playerModel->LuckStar.Value() + 1);
    playerModel->SavePlayerData();
    OnCloseClick();
}

void GetLuckStarPanel::OnCloseClick() {
    if (!uiAnimator) {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<GetLuckStarPanel>();
        return;
    }
    // Removes the panel by type and captures nothing, so it holds no pointer to this panel while
    // the animation runs.
    uiAnimator->PlayExit([] {
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<GetLuckStarPanel>();
    });
}
