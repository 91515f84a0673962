/*
 * Converts bag lines to and from JSON through the struct's one field list.
 */
#include "game/board/BagFoodData.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const BagFoodData& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, BagFoodData& r) {
    JsonFields::Read(j, r);
}
