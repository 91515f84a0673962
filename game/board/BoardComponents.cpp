/*
 * Registers the board's component types under the names that templates use for them. A new board
 * component needs its include and its line here before a template can name it.
 */
#include "game/board/BoardComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/board/BagFoodItem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSprite.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/RewardGold.h"
#include "game/board/ShopFoodItem.h"
#include "game/board/SlotItem.h"
#include "game/board/SlotLock.h"

// The string is the lookup key: renaming a class leaves templates working as long as its string
// stays the same.
void RegisterBoardComponents() {
    ComponentRegistry::Register<FoodItemDrag>("FoodItemDrag");
    ComponentRegistry::Register<RewardGold>("RewardGold");
    ComponentRegistry::Register<NpcStateAnime>("NpcStateAnime");
    ComponentRegistry::Register<FoodItemSprite>("FoodItemSprite");
    ComponentRegistry::Register<SlotItem>("SlotItem");
    ComponentRegistry::Register<SlotLock>("SlotLock");
    ComponentRegistry::Register<BagFoodItem>("BagFoodItem");
    ComponentRegistry::Register<ShopFoodItem>("ShopFoodItem");
}
