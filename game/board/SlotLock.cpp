/*
 * Turns a tap on a plate's lock into a request for the unlock panel, passing on the plate's index.
 * The tap goes through a chain of checks, and each refusal is logged and ends it.
 */
#include "game/board/SlotLock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/board/FoodItemSystem.h"
#include "game/core/UIModel.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/UnLockFoodSlotPanel.h"

void SlotLock::OnCreate() {
    lockButton = gameObject()->GetOrAddComponent<Button>();
    lockButton->onClick.AddListener([this] { OnLockClick(); });
}

void SlotLock::OnStart() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    uiModel = GetModel<UIModel>();
}

void SlotLock::OnLockClick() {
    // Looks up again whatever OnStart has not set, so a tap does not depend on OnStart having
    // found both.
    if (!foodItemSystem) foodItemSystem = GetSystem<FoodItemSystem>();
    if (!uiModel) uiModel = GetModel<UIModel>();
    if (!foodItemSystem || !foodItemSystem->fsmManager) {
        Log::Info("[SlotLock] FoodItemSystem 未初始化");
        return;
    }
    const std::string& state = foodItemSystem->fsmManager->CurrentNodeName();
    if (state != "GameMoveFoodState") {
        Log::Info("[SlotLock] 当前状态不是上菜状态，无法解锁。当前状态: " + state);
        return;
    }
    // Without a main panel this check is skipped and the tap goes on.
    MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
    if (main && !main->CanOperate()) {
        Log::Info("[SlotLock] 当前不可操作，请等待准备完成");
        return;
    }
    Log::Info("[SlotLock] 点击格子 {0} 的锁", gridIndex);
    if (UIManager* ui = UIManager::Instance())
        ui->ShowUIByName("UnLockFoodSlotPanel", UnLockFoodSlotPanelData{gridIndex});
}
