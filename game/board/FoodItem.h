#pragma once
// A food template: one row of the food table. Only inBag changes after loading.
#include <string>

#include <nlohmann/json_fwd.hpp>

struct FoodItem {
    std::string itemName;  // display name and the key other foods refer to it by
    std::string itemDesc;
    int rarityLV = 0;
    int probability = 0;       // percent chance of passing the offer roll
    int baseOut = 0;           // gold per day before neighbour impacts
    int delayOut = 0;          // gold when the delay timer has run out; 0 or less: none
    int itemId = 0;            // column "ID"; its picture is number itemId - 1
    int probabilityTimer = 0;  // first total day it can be offered; 0 or less: never
    int delayTimer = 0;
    int selfDestroyTimer = 0;
    int selfDestroyPro = 0;
    std::string selfDestroyOut;        // count cell: "3" or "(a,b)"
    std::string selfDestroyEvolution;  // food it turns into; empty or "0": removed instead
    int selfMadeTimer = 0;
    int selfMadePro = 0;
    std::string selfMadeFood;
    std::string selfMadeFoodCount;  // count cell
    bool isOtherFoodEffect = false;
    int AddEffect = 0;
    int MultiplyEffect = 0;
    int MaxEffectCount = 0;  // 0 or less: no cap
    int mergeLevel = 1;      // always 1 in a template
    bool inBag = false;
    int cost = 0;  // column "Cost"; 0 or less: not sold

    FoodItem() = default;
    FoodItem(const FoodItem&) = default;
    FoodItem& operator=(const FoodItem&) = default;
    // A copy of other, or a default template when there is none.
    explicit FoodItem(const FoodItem* other) {
        if (other) *this = *other;
    }

    bool operator==(const FoodItem&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("itemName", s.itemName);
        f("itemDesc", s.itemDesc);
        f("rarityLV", s.rarityLV);
        f("probability", s.probability);
        f("baseOut", s.baseOut);
        f("delayOut", s.delayOut);
        f("itemId", s.itemId);
        f("probabilityTimer", s.probabilityTimer);
        f("delayTimer", s.delayTimer);
        f("selfDestroyTimer", s.selfDestroyTimer);
        f("selfDestroyPro", s.selfDestroyPro);
        f("selfDestroyOut", s.selfDestroyOut);
        f("selfDestroyEvolution", s.selfDestroyEvolution);
        f("selfMadeTimer", s.selfMadeTimer);
        f("selfMadePro", s.selfMadePro);
        f("selfMadeFood", s.selfMadeFood);
        f("selfMadeFoodCount", s.selfMadeFoodCount);
        f("isOtherFoodEffect", s.isOtherFoodEffect);
        f("AddEffect", s.AddEffect);
        f("MultiplyEffect", s.MultiplyEffect);
        f("MaxEffectCount", s.MaxEffectCount);
        f("mergeLevel", s.mergeLevel);
        f("inBag", s.inBag);
        f("cost", s.cost);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodItem& r);
void from_json(const nlohmann::ordered_json& j, FoodItem& r);
