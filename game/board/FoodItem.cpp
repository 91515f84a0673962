/*
 * Lets nlohmann JSON convert a food template both ways, handing the work to JsonFields.
 */
#include "game/board/FoodItem.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const FoodItem& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodItem& r) {
    JsonFields::Read(j, r);
}
