#pragma once
// All owned foods by instance id. Ids go up and are never reused while the container lives.
#include <map>

#include <nlohmann/json_fwd.hpp>

#include "game/board/FoodInstance.h"

struct FoodInstanceDic {
    std::map<int, FoodInstance> InstanceDict;  // key == the instance's instanceId
    int NextInstanceId = 1;

    bool operator==(const FoodInstanceDic&) const = default;

    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("InstanceDict", s.InstanceDict);
        f("NextInstanceId", s.NextInstanceId);
    }
};

void to_json(nlohmann::ordered_json& j, const FoodInstanceDic& r);
void from_json(const nlohmann::ordered_json& j, FoodInstanceDic& r);
