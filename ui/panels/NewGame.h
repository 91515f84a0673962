#pragma once
// A new game from level 1, shared by closing the stall, the win screen and the menu's restart.
// Kept: luck stars, the saved shop offer, the daily advert count, first-time flags and switches.
class FoodItemSystem;
class PlayerModel;
class UIModel;

namespace NewGame {

// Gold 0, the starting foods and plates, the customers at their start, level 1 with its days
// and target; in this order.
void Reset(PlayerModel& player, FoodItemSystem* items);
// Shows the reset on the board, when its panels are known: the locks and the days left.
void RefreshBoard(UIModel* uiModel, PlayerModel& player);

}  // namespace NewGame
