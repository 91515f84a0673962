#pragma once
// The save files. Every name carries the data version, so a new version starts with new files.

namespace FileName {

inline constexpr const char* DataVersion = "v5";

inline constexpr const char* GameData = "gameData_v5.json";
inline constexpr const char* FoodInstanceData = "foodInstanceData_v5.json";
inline constexpr const char* FoodImpactData = "foodImpactData_v5.json";
inline constexpr const char* FoodMergeData = "foodMergeData_v5.json";
inline constexpr const char* FoodData = "foodData_v5.json";

}  // namespace FileName
