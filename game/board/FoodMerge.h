#pragma once
// Merge recipes of one food (one row of foodMergeCSV): food merged with
// mergeList[i] gives mergeResult[i], where both lists have a position i.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct FoodMerge {
    int id = 0;
    std::string food;
    std::vector<std::string> mergeList;
    std::vector<std::string> mergeResult;

    bool operator==(const FoodMerge&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("id", s.id);
        f("food", s.food);
        f("mergeList", s.mergeList);
        f("mergeResult", s.mergeResult);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodMerge& r);
void from_json(const nlohmann::ordered_json& j, FoodMerge& r);
