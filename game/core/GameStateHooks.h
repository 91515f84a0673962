#pragma once
// What the game states do to panels. The panels are not part of the rules, so the states reach
// them through these calls, which the panel layer sets when it starts; an empty call does nothing.
#include <functional>

struct GameStateHooks {
    // Entry of "GameShowAniState": opens StartGameAniPanel without panel data.
    static inline std::function<void()> ShowStartGameAniPanel;
    // MainViewPanel.SetCanOperate; called only while UIModel knows the main view.
    static inline std::function<void(bool)> SetCanOperate;
    // Exit of "GameMoveFoodState": closes, when open, GetLuckStarPanel, FoodShopPanel, BagPanel and
    // UnLockFoodSlotPanel, in this order.
    static inline std::function<void()> CloseMoveFoodPanels;
    // Entry of "GameEndState": opens OverStroePanel with finalGold, targetGold and reachedLevel.
    static inline std::function<void(int finalGold, int targetGold, int reachedLevel)> ShowOverStroePanel;

    static void Reset() {
        ShowStartGameAniPanel = nullptr;
        SetCanOperate = nullptr;
        CloseMoveFoodPanels = nullptr;
        ShowOverStroePanel = nullptr;
    }
};
