/*
 * Plays the opening of a day. DoOpen puts the day's foods into the board's container and starts
 * two timers: the first sends the foods to their plates, the second removes the panel and changes
 * the game state.
 */
#include "ui/panels/StartGameAniPanel.h"

#include "game/board/FoodItemSystem.h"
#include "game/core/UIModel.h"
#include "services/Timer.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/MainViewPanel.h"

void StartGameAniPanel::OnCreate() {
    foodItemSystem = GetSystem<FoodItemSystem>();
    uiModel = GetModel<UIModel>();
}

void StartGameAniPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (!foodItemSystem) return;
    MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
    foodItemSystem->InstantiateCurrFood(main ? main->ItemContent.get() : nullptr);
    // The system outlives the panel; a new architecture (a restart) has a system of its own.
    FoodItemSystem* items = foodItemSystem;
    // Expires with the system, which tells the timers that their plain pointer is no longer valid.
    std::weak_ptr<char> life = items->Life();
    Timer::StartSecondsTimer(1.5f, [items, life] {
        if (!life.expired()) items->MoveFoodToSlot();
    });
    // Both timers count from the opening, so this one follows the move by half a second.
    Timer::StartSecondsTimer(2.0f, [items, life] {
        if (life.expired()) return;
        if (UIManager* ui = UIManager::Instance()) ui->RemoveUI<StartGameAniPanel>();
        if (items->fsmManager) items->fsmManager->Transition("GameMoveFoodState");
    });
}
