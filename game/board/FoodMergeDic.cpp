/*
 * Turns the whole recipe table into ordered JSON and back via JsonFields.
 */
#include "game/board/FoodMergeDic.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const FoodMergeDic& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodMergeDic& r) {
    JsonFields::Read(j, r);
}
