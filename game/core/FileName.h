#pragma once
// The save files. Every name carries the data version, so a new version starts with new files.
#include <string>

namespace FileName {

inline constexpr const char* DataVersion = "v5";

inline constexpr const char* GameData = "gameData_v5.json";
inline constexpr const char* FoodInstanceData = "foodInstanceData_v5.json";
inline constexpr const char* FoodImpactData = "foodImpactData_v5.json";
inline constexpr const char* FoodMergeData = "foodMergeData_v5.json";
inline constexpr const char* FoodData = "foodData_v5.json";

// How the player is told about a file: what it holds, and what a fresh start of it means.
struct Description {
    const char* what;
    const char* fresh;
};

inline Description Describe(const std::string& fileName) {
    if (fileName == GameData) return {"游戏进度", "游戏将从第一关重新开始"};
    if (fileName == FoodInstanceData) return {"拥有的食物", "拥有的食物已恢复为开局时的食物"};
    if (fileName == FoodImpactData) return {"食物搭配数据", "已按表格重新生成"};
    if (fileName == FoodMergeData) return {"食物合成数据", "已按表格重新生成"};
    return {"存档", "已重新开始"};
}

}  // namespace FileName
