#include "game/board/BoardComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/RewardGold.h"

void RegisterBoardComponents() {
    ComponentRegistry::Register<FoodItemDrag>("FoodItemDrag");
    ComponentRegistry::Register<RewardGold>("RewardGold");
    ComponentRegistry::Register<NpcStateAnime>("NpcStateAnime");
}
