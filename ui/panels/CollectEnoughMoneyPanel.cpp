/*
 * Takes the rent from the player's gold and passes the next level's figures on to
 * CollectedMoneyPanel. DoOpen copies the opening record into fields, and the payment reads them
 * later, when the button's click has gone through PlayExitThen.
 */
#include "ui/panels/CollectEnoughMoneyPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/core/GameAudio.h"
#include "game/core/PlayerModel.h"
#include "services/AudioDef.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/CollectedMoneyPanel.h"

void CollectEnoughMoneyPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("text_needMoney", text_needMoney);
    b.Field("text_nextNeedMoney", text_nextNeedMoney);
    b.Field("text_nextRemainDay", text_nextRemainDay);
    b.Field("text_btnNeedMoney", text_btnNeedMoney);
    b.Field("btn_next", btn_next);
    b.Field("uiAnimator", uiAnimator);
    b.Field("nextLevelView", nextLevelView);
    b.Field("wonView", wonView);
}

void CollectEnoughMoneyPanel::OnCreate() {
    playerModel = GetModel<PlayerModel>();
    if (btn_next) btn_next->onClick.AddListener([this] { OnBtnNextClick(); });
}

void CollectEnoughMoneyPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    GameAudio::PlayEffect(AudioDef::FxSound::win, playerModel);
    // The level, not a day count, is compared with WIN_TOTAL_DAYS. Exactly one of the two views is
    // switched on, and without a player model it is the next-level view.
    bool last = playerModel && playerModel->CurrentLevel.Value() >= PlayerModel::WIN_TOTAL_DAYS;
    if (nextLevelView) nextLevelView->SetActive(!last);
    if (wonView) wonView->SetActive(last);
    const CollectEnoughMoneyPanelData* d = PanelDataAs<CollectEnoughMoneyPanelData>();
    // Without a record the amounts and texts stay as they were; the views above are already set.
    if (!d) return;
    needMoney = d->needMoney;
    nextNeedMoney = d->nextNeedMoney;
    nextRemainDay = d->nextRemainDay;
    if (text_needMoney) text_needMoney->SetText(std::to_string(needMoney));
    if (text_nextNeedMoney) text_nextNeedMoney->SetText(std::to_string(nextNeedMoney));
    if (text_nextRemainDay) text_nextRemainDay->SetText(std::to_string(nextRemainDay));
    if (text_btnNeedMoney) text_btnNeedMoney->SetText(std::to_string(needMoney));
}

void CollectEnoughMoneyPanel::OnBtnNextClick() {
    // The payment may run after the click has returned, so it holds a Ref and gives up if the
    // panel is gone.
    Ref<CollectEnoughMoneyPanel> self = this;
    auto pay = [self] {
        CollectEnoughMoneyPanel* panel = self.get();
        if (!panel) return;
        if (PlayerModel* player = panel->playerModel) {
            // Relies on the panel being opened only when the gold covers the rent: 250 gold and a
            // rent of 200 leave 50.
            player->PlayerGold.SetValue(player->PlayerGold.Value() - panel->needMoney);
            Log::Info("[CollectEnoughMoneyPanel] 扣除金币: {0}, 剩余: {1}", panel->needMoney,
                      player->PlayerGold.Value());
        }
        // Copied out of the panel before RemoveUI, so showing the next panel needs nothing from
        // the one just removed.
        CollectedMoneyPanelData next{panel->nextNeedMoney, panel->nextRemainDay};
        if (UIManager* ui = UIManager::Instance()) {
            ui->RemoveUI<CollectEnoughMoneyPanel>();
            ui->ShowUI<CollectedMoneyPanel>(next);
        }
    };
    PlayExitThen(uiAnimator, std::move(pay));
}
