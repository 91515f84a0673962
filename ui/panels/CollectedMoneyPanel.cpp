/*
 * Leads from a paid rent to the next level or to the win panel. The level is compared with
 * WIN_TOTAL_DAYS twice: DoOpen picks the view and button label by it, and NextLevel picks the way
 * on. CurrentLevel is raised only in NextLevel, after that test, so both see the same level unless
 * it changes elsewhere meanwhile.
 */
#include "ui/panels/CollectedMoneyPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/PlayerModel.h"
#include "ui/framework/UIAnimator.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/GameWinPanel.h"

void CollectedMoneyPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("text_nextNeedMoney", text_nextNeedMoney);
    b.Field("text_nextRemainDay", text_nextRemainDay);
    b.Field("btn_next", btn_next);
    b.Field("uiAnimator", uiAnimator);
    b.Field("nextLevelView", nextLevelView);
    b.Field("wonView", wonView);
    b.Field("btnNextLabel", btnNextLabel);
}

void CollectedMoneyPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    playerModel = GetModel<PlayerModel>();
    if (btn_next) btn_next->onClick.AddListener([this] { OnBtnNextClick(); });
}

void CollectedMoneyPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (uiAnimator) uiAnimator->PlayEnter(nullptr);
    // Without a player model this counts as not won, and the next-level view shows.
    bool won = playerModel && playerModel->CurrentLevel.Value() >= PlayerModel::WIN_TOTAL_DAYS;
    if (nextLevelView) nextLevelView->SetActive(!won);
    if (wonView) wonView->SetActive(won);
    if (btnNextLabel) btnNextLabel->SetText(won ? "领取胜利" : "进入下一关");
    const CollectedMoneyPanelData* d = PanelDataAs<CollectedMoneyPanelData>();
    // Only the two figures depend on the record; the view and label are already set.
    if (!d) return;
    if (text_nextNeedMoney) text_nextNeedMoney->SetText(std::to_string(d->nextNeedMoney));
    if (text_nextRemainDay) text_nextRemainDay->SetText(std::to_string(d->nextRemainDay));
}

void CollectedMoneyPanel::OnBtnNextClick() {
    Ref<CollectedMoneyPanel> self = this;
    auto next = [self] {
        if (self) self->NextLevel();
    };
    PlayExitThen(uiAnimator, std::move(next));
}

void CollectedMoneyPanel::NextLevel() {
    UIManager* ui = UIManager::Instance();
    if (ui) ui->RemoveUI<CollectedMoneyPanel>();
    // Without a player model the panel still closes, but no level starts and nothing is won.
    if (!playerModel) return;
    PlayerModel& p = *playerModel;
    // Done before the branch, so the settlement ends on the winning way too.
    p.EndSettlement();
    if (p.CurrentLevel.Value() >= PlayerModel::WIN_TOTAL_DAYS) {
        Log::Info("[CollectedMoneyPanel] 游戏胜利！已达到 {0} 天", PlayerModel::WIN_TOTAL_DAYS);
        if (ui) ui->ShowUI<GameWinPanel>();
        return;
    }
    // Raised first, because the configuration is looked up by the new level: after level 2, level
    // 3's days and target are loaded. Without the food item system they are 10 and 100.
    p.CurrentLevel.SetValue(p.CurrentLevel.Value() + 1);
    int level = p.CurrentLevel.Value();
    auto [days, target] = foodItemSystem ? foodItemSystem->GetLevelConfigFromCSV(level) : std::pair{10, 100};
    p.InitLevel(level, days, target);
    Log::Info("[CollectedMoneyPanel] 进入第 {0} 关，剩余天数: {1}，目标金币: {2}", level, days, target);
    if (foodItemSystem) foodItemSystem->ShowSelectItemPanel(true);
}
