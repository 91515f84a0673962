#pragma once
// All owned foods by instance id. Ids go up and are never reused while the container lives.
#include <map>

#include <nlohmann/json_fwd.hpp>

#include "game/board/FoodInstance.h"

struct FoodInstanceDic {
    std::map<int, FoodInstance> InstanceDict;  // key == the instance's instanceId
    int NextInstanceId = 1;

    // A free id for a new food. The counter goes up and never wraps: it skips ids in use (an old
    // or edited file may hold ids beyond it), and once at the top of the range the lowest free id
    // is taken.
    int TakeNextId();

    bool operator==(const FoodInstanceDic&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("InstanceDict", s.InstanceDict);
        f("NextInstanceId", s.NextInstanceId);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodInstanceDic& r);
void from_json(const nlohmann::ordered_json& j, FoodInstanceDic& r);
