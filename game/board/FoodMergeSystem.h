#pragma once
// Merging two foods: two equal foods of one level become one of the next level with doubled
// outputs; two different foods merge by a recipe of the merge table (read from "foodMergeCSV"
// once and then from its save file). Merges change the owned foods; the board follows the
// returned id.
#include <optional>
#include <string>
#include <vector>

#include "framework/Architecture.h"
#include "game/board/FoodMergeDic.h"

class FoodItemSystem;
class FoodItemDrag;
struct FoodInstance;

class FoodMergeSystem : public AbstractSystem {
  public:
    std::optional<FoodMergeDic> MergeDic;

    FoodItemSystem* GetFoodItemSystem();

    // 0: no merge, 1: same food, 2: recipe. drag1 is dropped on drag2.
    int GetMergeType(const FoodItemDrag* drag1, const FoodItemDrag* drag2) const;
    int GetMergeType(const FoodInstance* instance1, const FoodInstance* instance2) const;
    // The recipe listed under food1 with food2 as partner.
    std::optional<std::string> GetMergeResult(const std::string& food1, const std::string& food2) const;
    bool CanMerge(const std::string& food1, const std::string& food2) const {
        return GetMergeResult(food1, food2).has_value();
    }
    // The new instance id, or -1 with nothing changed.
    int ExecuteMerge(const FoodItemDrag* dragFrom, const FoodItemDrag* dragTo);
    std::vector<int> GetMergeableGrids(const FoodItemDrag* dragFood);

    // Doubles a count cell: "3" -> "6", "(1,3)" -> "(2,6)"; anything else stays as it is.
    static std::string DoubleStringValue(const std::string& value);

  protected:
    void OnInit() override { LoadCsvToMergeDic(); }

  private:
    int ExecuteSameMerge(const FoodInstance& instance1, const FoodInstance& instance2);
    int ExecuteDifferentMerge(const FoodInstance& instance1, const FoodInstance& instance2);
    void LoadCsvToMergeDic();

    FoodItemSystem* foodItemSystem = nullptr;
};
