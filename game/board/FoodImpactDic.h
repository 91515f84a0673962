/*
 * Holds the impact rows as one value that can be compared, saved and loaded whole;
 * FoodImpactSystem owns a copy and builds its lookup by source food from it.
 */
#pragma once
// The table of FoodImpact rows by id.
#include <map>

#include <nlohmann/json_fwd.hpp>

#include "game/board/FoodImpact.h"

struct FoodImpactDic {
    std::map<int, FoodImpact> ImpactDict;

    bool operator==(const FoodImpactDic&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("ImpactDict", s.ImpactDict);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodImpactDic& r);
void from_json(const nlohmann::ordered_json& j, FoodImpactDic& r);
