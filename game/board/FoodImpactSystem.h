#pragma once
// Gold output: a food earns its base output, raised by neighbouring foods listed as boosting it.
// The impact table is read from "foodImpactCSV" once and then from its save file.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Architecture.h"
#include "game/board/FoodImpactDic.h"

class FoodItemSystem;

class FoodImpactSystem : public AbstractSystem {
  public:
    std::optional<FoodImpactDic> ImpactDic;

    // Fetched on first use: it is registered after this system.
    FoodItemSystem* GetFoodItemSystem();

    // Neighbour plates: left, right, up, up-left, up-right, down, down-left, down-right.
    std::vector<int> GetSlotAroundId(int id) const;
    bool CanAdd(int i) const { return i >= 0 && i < 20; }
    bool CanImpact(const std::string& sourceFoodName, const std::string& targetFoodName) const;
    int GetImpactCount(int gridIndex, const std::string& targetFoodName);
    // Saturates at the int range instead of wrapping.
    int CalculateFinalGold(int gridIndex);
    std::map<int, int> CalculateAllFinalGold();

  protected:
    void OnInit() override { LoadCsvToImpactDic(); }

  private:
    void LoadCsvToImpactDic();

    FoodItemSystem* _foodItemSystem = nullptr;
    // Source food -> the foods it boosts, looked up many times a day by the gold rule and by
    // players trying drops. The table does not change once loaded; the index is made again when
    // the number of its records differs.
    mutable std::unordered_map<std::string, std::vector<std::string>> boosts_;
    mutable size_t indexedRecords_ = 0;
    mutable bool indexed_ = false;
};
