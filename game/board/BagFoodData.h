#pragma once
// One line of the bag: a template the player owns and how many of it. FoodItemSystem names it
// FoodItemSystem::BagFoodData.
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

struct BagFoodData {
    int templateId = 0;
    std::string itemName;
    std::string itemDesc;
    int rarityLV = 0;
    int count = 0;  // owned instances of the template

    BagFoodData() = default;
    BagFoodData(int templateId, std::string itemName, std::string itemDesc, int rarityLV, int count)
        : templateId(templateId),
          itemName(std::move(itemName)),
          itemDesc(std::move(itemDesc)),
          rarityLV(rarityLV),
          count(count) {}

    bool operator==(const BagFoodData&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("templateId", s.templateId);
        f("itemName", s.itemName);
        f("itemDesc", s.itemDesc);
        f("rarityLV", s.rarityLV);
        f("count", s.count);
    }
};

void to_json(nlohmann::ordered_json& j, const BagFoodData& r);
void from_json(const nlohmann::ordered_json& j, BagFoodData& r);
