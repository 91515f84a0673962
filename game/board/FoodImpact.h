#pragma once
// A neighbour impact: which foods a food boosts when it stands next to them (one row of
// foodImpactCSV).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct FoodImpact {
    int id = 0;
    std::string food;                     // the food that exerts the impact
    std::vector<std::string> impactList;  // the foods it boosts

    bool operator==(const FoodImpact&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("id", s.id);
        f("food", s.food);
        f("impactList", s.impactList);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodImpact& r);
void from_json(const nlohmann::ordered_json& j, FoodImpact& r);
