#pragma once
// Checks that what the board shows and what the game holds agree: the pieces and gold labels on
// screen, the day's maps of the food item system and the owned foods in memory and in their save
// file. Each check answers one line per breach (empty when sound). The random-input player runs
// them after every input event; tests run them after the input that used to break them.
#include <string>
#include <vector>

class FoodItemSystem;

namespace BoardAudit {

// The day's board: at most one food per plate; every live piece on screen is the piece its plate
// holds in the maps, each map entry is a live piece at home on its plate showing the instance the
// map names, and each gold label stands under a plate with a food.
std::vector<std::string> CheckBoard(FoodItemSystem& items);
// The owned foods: the save file holds exactly the instances in memory, and each piece copies the
// values of the instance it shows (names, outputs, level).
std::vector<std::string> CheckOwnedFoods(FoodItemSystem& items);
// After leaving the board for the menu: no food or gold label on screen, empty maps, and every
// customer back at its start.
std::vector<std::string> CheckClearedBoard(FoodItemSystem& items);

}  // namespace BoardAudit
