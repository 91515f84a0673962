/*
 * Keeps its own copies of four template values, so an offer needs no link back to the FoodItem it
 * came from.
 */
#pragma once
// One food offered by the selection panel, filled from its template.
#include <string>

#include <nlohmann/json_fwd.hpp>

struct FoodItem;

struct SelectableFoodData {
    int templateId = 0;
    std::string itemName;
    std::string itemDesc;
    int rarityLV = 0;

    SelectableFoodData() = default;
    explicit SelectableFoodData(const FoodItem& foodTemplate);

    bool operator==(const SelectableFoodData&) const = default;

    // Self may be const or not, so one list serves writing and reading; a member missing here is
    // not passed to f.
    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("templateId", s.templateId);
        f("itemName", s.itemName);
        f("itemDesc", s.itemDesc);
        f("rarityLV", s.rarityLV);
    }
};

void to_json(nlohmann::ordered_json& j, const SelectableFoodData& r);
void from_json(const nlohmann::ordered_json& j, SelectableFoodData& r);
