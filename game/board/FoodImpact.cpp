/*
 * Lets nlohmann JSON convert a FoodImpact both ways, handing the work to JsonFields.
 */
#include "game/board/FoodImpact.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const FoodImpact& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodImpact& r) {
    JsonFields::Read(j, r);
}
