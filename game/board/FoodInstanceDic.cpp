/*
 * Hands out ids for new foods and converts the container to and from JSON.
 */
#include "game/board/FoodInstanceDic.h"

#include <limits>

#include "game/core/JsonFields.h"

// Only picks the id; the caller must insert the food under it. With ids 1, 3, 4 in use and the
// counter at 3 it returns 5 and leaves the counter at 6.
int FoodInstanceDic::TakeNextId() {
    constexpr int kTop = std::numeric_limits<int>::max();
    if (NextInstanceId < 1) NextInstanceId = 1;
    while (NextInstanceId < kTop && InstanceDict.count(NextInstanceId)) ++NextInstanceId;
    if (!InstanceDict.count(NextInstanceId)) {
        int id = NextInstanceId;
        // At the top the counter stays put, as one more step would overflow.
        if (NextInstanceId < kTop) ++NextInstanceId;
        return id;
    }
    int id = 1;
    // Keys come in ascending order, so the first gap ends the search: keys 1, 2, 4 give 3.
    for (auto& [key, food] : InstanceDict) {
        if (key < id) continue;
        if (key > id) break;
        ++id;
    }
    return id;
}

void to_json(nlohmann::ordered_json& j, const FoodInstanceDic& r) {
    JsonFields::Write(j, r);
}
void from_json(const nlohmann::ordered_json& j, FoodInstanceDic& r) {
    JsonFields::Read(j, r);
}
