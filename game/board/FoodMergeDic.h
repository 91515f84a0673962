/*
 * Holds the merge recipes in a map sorted by id, compares them by value and lists the one field
 * that JSON conversion handles.
 */
#pragma once
// The table of FoodMerge rows by id.
#include <map>

#include <nlohmann/json_fwd.hpp>

#include "game/board/FoodMerge.h"

struct FoodMergeDic {
    std::map<int, FoodMerge> MergeDict;

    bool operator==(const FoodMergeDic&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("MergeDict", s.MergeDict);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodMergeDic& r);
void from_json(const nlohmann::ordered_json& j, FoodMergeDic& r);
