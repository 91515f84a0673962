#pragma once
// Names of the object templates the board and the lists create.
#include <string>

struct PrefabsPath {
    static inline const std::string Item = "foodItem";
    static inline const std::string rewardGold = "rewardGold";
    static inline const std::string selfMadeFoodItem = "selfMadeFoodItem";
    static inline const std::string bagFoodItem = "bagFoodItem";
    static inline const std::string slotLock = "slotLock";
    static inline const std::string shopFoodItem = "shopFoodItem";
};
