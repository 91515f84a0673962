/*
 * Offers two ways on after a missed rent, each started by a button and finished through
 * PlayExitThen. Closing the stall ends the settlement, resets the game and opens the report; a
 * rewarded advert ends the settlement, empties the gold and sets up the next level. The figures
 * from the opening record are kept in fields because the report needs them after the reset.
 */
#include "ui/panels/CollectNoEnoughMoneyPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "services/AudioDef.h"
#include "services/PlayAds.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/NewGame.h"
#include "ui/panels/OverStroePanel.h"

void CollectNoEnoughMoneyPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("text_needMoney", text_needMoney);
    b.Field("btn_close", btn_close);
    b.Field("btn_lookads", btn_lookads);
    b.Field("uiAnimator", uiAnimator);
}

void CollectNoEnoughMoneyPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    playerModel = GetModel<PlayerModel>();
    if (btn_close) btn_close->onClick.AddListener([this] { OnBtnCloseClick(); });
    if (btn_lookads) btn_lookads->onClick.AddListener([this] { OnBtnLookAdsClick(); });
}

void CollectNoEnoughMoneyPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    GameAudio::PlayEffect(AudioDef::FxSound::lose, playerModel);
    const CollectNoEnoughMoneyPanelData* d = PanelDataAs<CollectNoEnoughMoneyPanelData>();
    // Without a record the figures and the text keep their earlier values.
    if (!d) return;
    needMoney = d->needMoney;
    playerGold = d->playerGold;
    reachedLevel = d->reachedLevel;
    if (text_needMoney) text_needMoney->SetText(std::to_string(needMoney));
}

void CollectNoEnoughMoneyPanel::OnBtnCloseClick() {
    Ref<CollectNoEnoughMoneyPanel> self = this;
    PlayExitThen(uiAnimator, [self] {
        if (self) self->CloseStall();
    });
}

void CollectNoEnoughMoneyPanel::CloseStall() {
    Log::Info("[CollectNoEnoughMoneyPanel] 选择闭店");
    if (playerModel) {
        // The settlement is ended on the old game's state, before the reset replaces it.
        playerModel->EndSettlement();
        NewGame::Reset(*playerModel, foodItemSystem);
    }
    // Built from the figures copied at opening, because the player model has been reset by now,
    // and before the panel that holds them is removed.
    OverStroePanelData report{playerGold, needMoney, reachedLevel};
    if (UIManager* ui = UIManager::Instance()) {
        ui->RemoveUI<CollectNoEnoughMoneyPanel>();
        ui->ShowUI<OverStroePanel>(report);
    }
}

void CollectNoEnoughMoneyPanel::OnBtnLookAdsClick() {
    Ref<CollectNoEnoughMoneyPanel> self = this;
    // The reward can come long after the click, so the callback holds a Ref instead of the raw
    // panel pointer.
    PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, [self](RewardType) {
        if (self) self->OnAdRewarded();
    });
}

void CollectNoEnoughMoneyPanel::OnAdRewarded() {
    // A reward that arrives after the panel was closed has nothing left to decide.
    if (!gameObject()->activeInHierarchy()) return;
    Ref<CollectNoEnoughMoneyPanel> self = this;
    PlayExitThen(uiAnimator, [self] {
        if (self) self->GoOnAfterAdvert();
    });
}

void CollectNoEnoughMoneyPanel::GoOnAfterAdvert() {
    Log::Info("[CollectNoEnoughMoneyPanel] 选择看广告");
    UIManager* ui = UIManager::Instance();
    // With no player model there is no level to go on to, so the panel only closes.
    if (!playerModel) {
        if (ui) ui->RemoveUI<CollectNoEnoughMoneyPanel>();
        return;
    }
    PlayerModel& p = *playerModel;
    p.EndSettlement();
    p.PlayerGold.SetValue(0);
    if (ui) ui->RemoveUI<CollectNoEnoughMoneyPanel>();
    // The level is raised before its configuration is looked up, so a player who failed level 3
    // gets the days and target of level 4. Without the food item system the level falls back to 10
    // days and a target of 100.
    p.CurrentLevel.SetValue(p.CurrentLevel.Value() + 1);
    int level = p.CurrentLevel.Value();
    auto [days, target] = foodItemSystem ? foodItemSystem->GetLevelConfigFromCSV(level) : std::pair{10, 100};
    p.InitLevel(level, days, target);
    Log::Info("[CollectNoEnoughMoneyPanel] 看广告后金币清零，进入第 {0} 关，剩余天数: {1}，目标金币: {2}",
              level, days, target);
    // Comes last, so the food selection opens on a level that is already set up.
    if (foodItemSystem) foodItemSystem->ShowSelectItemPanel(true);
}
