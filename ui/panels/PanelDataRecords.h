#pragma once
// Data records of the panels that the board opens by name (UIManager::ShowUIByName). Each of
// those panels reads its record back with PanelDataAs<...>() and includes this header.

// The plate-unlock panel, opened by a plate's lock.
struct UnLockFoodSlotPanelData {
    int gridIndex = 0;
};

// The luck-star panel: opened with an empty record.
struct GetLuckStarPanelData {};

// The end of a level, opened by the settlement's check.
struct CollectEnoughMoneyPanelData {
    int needMoney = 0;      // the rent
    int nextNeedMoney = 0;  // next level's target
    int nextRemainDay = 0;  // next level's days
};
struct CollectNoEnoughMoneyPanelData {
    int needMoney = 0;     // the rent
    int playerGold = 0;    // the gold the player has
    int reachedLevel = 0;  // the current level
};
struct CollectedMoneyPanelData {
    int nextNeedMoney = 0;
    int nextRemainDay = 0;
};
struct OverStroePanelData {
    int finalGold = 0;
    int targetGold = 0;
    int reachedLevel = 0;
};
