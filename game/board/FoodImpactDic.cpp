/*
 * Lets nlohmann JSON convert the impact table both ways, handing the work to JsonFields.
 */
#include "game/board/FoodImpactDic.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const FoodImpactDic& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodImpactDic& r) {
    JsonFields::Read(j, r);
}
