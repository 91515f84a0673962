/*
 * Turns one merge recipe into ordered JSON and back via the JsonFields helpers.
 */
#include "game/board/FoodMerge.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const FoodMerge& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodMerge& r) {
    JsonFields::Read(j, r);
}
