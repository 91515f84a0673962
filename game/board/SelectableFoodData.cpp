/*
 * Copies an offer's values from a food template; the JSON functions hand the record to the shared
 * JsonFields helpers in both directions.
 */
#include "game/board/SelectableFoodData.h"

#include "game/board/FoodItem.h"
#include "game/core/JsonFields.h"

SelectableFoodData::SelectableFoodData(const FoodItem& t)
    : templateId(t.itemId), itemName(t.itemName), itemDesc(t.itemDesc), rarityLV(t.rarityLV) {}

void to_json(nlohmann::ordered_json& j, const SelectableFoodData& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, SelectableFoodData& r) {
    JsonFields::Read(j, r);
}
