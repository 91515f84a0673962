#include "game/board/FoodInstanceDic.h"

#include "game/core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const FoodInstanceDic& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodInstanceDic& r) {
    JsonFields::Read(j, r);
}
