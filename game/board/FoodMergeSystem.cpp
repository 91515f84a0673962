/*
 * Decides whether two foods can merge and carries the merge out on the owned food instances.
 * Recipes are loaded once at start, and a merge check tries equal name and level before it looks
 * for a recipe. ExecuteMerge takes board pieces, finds the instances behind them and passes copies
 * to one of two merges. Both add the new food first, then remove the two old ones and save, so a
 * failed addition leaves the owned foods as they were. Apart from the instances, the board's maps
 * are only read here.
 */
#include "game/board/FoodMergeSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/board/FoodInstance.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodTables.h"
#include "game/core/CSVDataManager.h"
#include "game/core/FileName.h"
#include "game/core/JsonSaveManager.h"

namespace {

// Doubling saturates at the int range instead of wrapping.
int Doubled(int v) {
    // The product is taken in 64 bits, since an int product would overflow before clamp could act:
    // 1500000000 becomes 2147483647.
    return static_cast<int>(std::clamp<int64_t>(int64_t{v} * 2, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// The shorter running timer; a timer at 0 or below is not running.
int ShorterTimer(int dragged, int target) {
    // A stopped timer must not win as the smaller number: 0 and 4 give 4, while 2 and 5 give 2.
    if (dragged <= 0) return target;
    if (target <= 0) return dragged;
    return std::min(dragged, target);
}

int LongerTimer(int dragged, int target) {
    if (dragged <= 0) return target;
    if (target <= 0) return dragged;
    return std::max(dragged, target);
}

// One template serves board pieces and stored instances, which both carry itemName and mergeLevel.
// The recipe lookup ignores levels, so the same food at levels 1 and 2 merges only if a recipe
// pairs it with itself. The order of a and b matters, as the recipe is searched under a's name.
template <class A, class B>
int MergeTypeOf(const FoodMergeSystem& system, const A* a, const B* b) {
    if (!a || !b) return 0;
    if (a->itemName == b->itemName && a->mergeLevel == b->mergeLevel) return 1;
    if (system.GetMergeResult(a->itemName, b->itemName)) return 2;
    return 0;
}

}  // namespace

void FoodMergeSystem::LoadCsvToMergeDic() {
    // A save file that loads takes precedence over the CSV, so edits to the table have no effect
    // while that file is there.
    if (auto loaded = JsonSaveManager::LoadData<FoodMergeDic>(FileName::FoodMergeData)) {
        MergeDic = std::move(*loaded);
        return;
    }
    MergeDic = FoodTables::ReadMergeTable();
    JsonSaveManager::SaveData(*MergeDic, FileName::FoodMergeData);
    Log::Info("加载融合数据完成");
}

FoodItemSystem* FoodMergeSystem::GetFoodItemSystem() {
    // A failed lookup is not remembered: the pointer stays null and the next call tries again.
    if (!foodItemSystem && GetArchitecture()) foodItemSystem = GetSystem<FoodItemSystem>();
    return foodItemSystem;
}

std::optional<std::string> FoodMergeSystem::GetMergeResult(const std::string& food1,
                                                           const std::string& food2) const {
    if (!MergeDic) return std::nullopt;
    for (auto& [id, merge] : MergeDic->MergeDict) {
        if (merge.food != food1) continue;
        // A row for food1 without this partner does not end the search, so one food may have its
        // recipes spread over several rows. The row with the lowest id wins.
        if (auto result = CSVDataManager::GetMappedValue(merge.mergeList, merge.mergeResult, food2))
            return result;
    }
    return std::nullopt;
}

int FoodMergeSystem::GetMergeType(const FoodItemDrag* drag1, const FoodItemDrag* drag2) const {
    return MergeTypeOf(*this, drag1, drag2);
}

int FoodMergeSystem::GetMergeType(const FoodInstance* instance1, const FoodInstance* instance2) const {
    return MergeTypeOf(*this, instance1, instance2);
}

int FoodMergeSystem::ExecuteMerge(const FoodItemDrag* dragFrom, const FoodItemDrag* dragTo) {
    // The kind of merge is judged from the pieces, while the values that go into the result come
    // from the instances.
    int type = GetMergeType(dragFrom, dragTo);
    if (type == 0) return -1;
    FoodItemSystem* items = GetFoodItemSystem();
    if (!items) return -1;
    const FoodInstance* instance1 = items->GetFoodInstance(dragFrom->instanceId);
    const FoodInstance* instance2 = items->GetFoodInstance(dragTo->instanceId);
    if (!instance1 || !instance2) return -1;
    // One food cannot merge with itself: it would come out doubled and counted once.
    if (instance1 == instance2) return -1;
    // Copies: the stored instances are removed on the way.
    FoodInstance first = *instance1, second = *instance2;
    return type == 1 ? ExecuteSameMerge(first, second) : ExecuteDifferentMerge(first, second);
}

int FoodMergeSystem::ExecuteSameMerge(const FoodInstance& instance1, const FoodInstance& instance2) {
    FoodItemSystem* items = GetFoodItemSystem();
    // The new food is added while both old ones still exist; if it cannot be found afterwards, the
    // method returns before anything is removed.
    int newId = items->AddFoodInstance(instance2.templateId);
    FoodInstance* merged = items->GetFoodInstance(newId);
    if (!merged) return -1;
    // Level and outputs come from the target alone, and the dragged food adds only its timers. A
    // target of level 1 with base output 3 becomes level 2 with 6. Delay and self-made timers take
    // the shorter running value, so they fall due sooner, and the self-destroy timer the longer
    // one.
    merged->mergeLevel = instance2.mergeLevel + 1;
    merged->baseOut = Doubled(instance2.baseOut);
    merged->delayOut = Doubled(instance2.delayOut);
    merged->selfDestroyOut = DoubleStringValue(instance2.selfDestroyOut);
    merged->selfMadeFoodCount = DoubleStringValue(instance2.selfMadeFoodCount);
    merged->delayTimer = ShorterTimer(instance1.delayTimer, instance2.delayTimer);
    merged->selfMadeTimer = ShorterTimer(instance1.selfMadeTimer, instance2.selfMadeTimer);
    merged->selfDestroyTimer = LongerTimer(instance1.selfDestroyTimer, instance2.selfDestroyTimer);
    // The log below reads this copy, so it does not rely on the pointer staying valid through the
    // two removals.
    FoodInstance result = *merged;
    items->RemoveFoodInstance(instance1.instanceId);
    items->RemoveFoodInstance(instance2.instanceId);
    items->SaveInstanceDic();
    Log::Info(
        "[融合] 相同融合: {0} + {1} = {2} (等级{3}, 基础产出:{4}, 延迟产出:{5}, 自销毁产出:{6}, "
        "自生产数量:{7})",
        instance1.itemName, instance2.itemName, result.itemName, result.mergeLevel, result.baseOut,
        result.delayOut, result.selfDestroyOut, result.selfMadeFoodCount);
    return newId;
}

int FoodMergeSystem::ExecuteDifferentMerge(const FoodInstance& instance1, const FoodInstance& instance2) {
    FoodItemSystem* items = GetFoodItemSystem();
    std::optional<std::string> result = GetMergeResult(instance1.itemName, instance2.itemName);
    if (!result || result->empty()) return -1;
    int templateId = items->GetTemplateIdByName(*result);
    if (templateId <= 0) {
        Log::Warning("[融合] 找不到融合结果食物模板: " + *result);
        return -1;
    }
    // Unlike a same-food merge, nothing of the two old foods is carried over: their levels,
    // outputs and timers end with them.
    int newId = items->AddFoodInstance(templateId);
    if (newId < 0) return -1;
    items->RemoveFoodInstance(instance1.instanceId);
    items->RemoveFoodInstance(instance2.instanceId);
    items->SaveInstanceDic();
    Log::Info("[融合] 不同融合: " + instance1.itemName + " + " + instance2.itemName + " = " + *result);
    return newId;
}

std::string FoodMergeSystem::DoubleStringValue(const std::string& value) {
    if (value.empty() || value == "0") return value;
    int min = 0, max = 0;
    // Both ends are doubled separately, and the result keeps the range form so that a later merge
    // can double it again: (2,5), (4,10), (8,20).
    if (CSVDataManager::ParseRange(value, min, max))
        return fmt::format("({0},{1})", Doubled(min), Doubled(max));
    int n = 0;
    if (CSVDataManager::TryParseInt(value, n)) return std::to_string(Doubled(n));
    return value;
}

std::vector<int> FoodMergeSystem::GetMergeableGrids(const FoodItemDrag* dragFood) {
    std::vector<int> result;
    FoodItemSystem* items = GetFoodItemSystem();
    if (!items || !dragFood) return result;
    for (auto& [plate, piece] : items->FoodItemDrags) {
        const FoodItemDrag* other = piece.get();
        // The dragged piece is itself on the board and would match its own name and level. Handles
        // whose piece is gone give null, which GetMergeType answers with 0.
        if (other && other->instanceId == dragFood->instanceId) continue;
        if (GetMergeType(dragFood, other) > 0) result.push_back(plate);
    }
    return result;
}
