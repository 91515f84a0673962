/*
 * Works out how much gold the food on a plate earns from its own values and from the foods around
 * it. The impact table comes from its save file or, failing that, from the CSV. For each plate the
 * neighbours are looked up in FoodItemSystem's FoodItemDrags, those whose food boosts this one are
 * counted, and the count is turned into gold. The pieces on the board are the input, so those maps
 * must be up to date before gold is asked for.
 */
#include "game/board/FoodImpactSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSystem.h"
#include "game/board/FoodTables.h"
#include "game/core/FileName.h"
#include "game/core/JsonSaveManager.h"

// Runs at init. Because the saved copy wins, a changed CSV has no effect while that file can still
// be loaded.
void FoodImpactSystem::LoadCsvToImpactDic() {
    // A file that exists wins, even with an empty table: the CSV is read only once.
    if (auto loaded = JsonSaveManager::LoadData<FoodImpactDic>(FileName::FoodImpactData)) {
        ImpactDic = std::move(*loaded);
        return;
    }
    ImpactDic = FoodTables::ReadImpactTable();
    JsonSaveManager::SaveData(*ImpactDic, FileName::FoodImpactData);
}

FoodItemSystem* FoodImpactSystem::GetFoodItemSystem() {
    // A null result is not kept, so a call made too early is simply tried again next time.
    if (!_foodItemSystem && GetArchitecture()) _foodItemSystem = GetSystem<FoodItemSystem>();
    return _foodItemSystem;
}

// Plates are numbered row by row, five to a row and four rows: id 7 is column 2 and gives 6, 8, 2,
// 1, 3, 12, 11, 13. The column tests keep a row's end from joining the next row's start, so corner
// 0 gives just 1, 5, 6.
std::vector<int> FoodImpactSystem::GetSlotAroundId(int id) const {
    std::vector<int> result;
    int column = id % 5;
    auto add = [&](int candidate) {
        if (candidate >= 0 && candidate <= 19) result.push_back(candidate);
    };
    if (column >= 1) add(id - 1);
    if (column <= 3) add(id + 1);
    if (id > 4) {
        add(id - 5);
        if (column >= 1) add(id - 6);
        if (column <= 3) add(id - 4);
    }
    if (id <= 14) {
        add(id + 5);
        if (column >= 1) add(id + 4);
        if (column <= 3) add(id + 6);
    }
    return result;
}

bool FoodImpactSystem::CanImpact(const std::string& sourceFoodName, const std::string& targetFoodName) const {
    if (!ImpactDic) {
        Log::Error("[CanImpact] ImpactDic 为空!");
        return false;
    }
    // Rows with the same source food are joined into one target list, so a food may be spread over
    // several rows.
    if (!indexed_ || indexedRecords_ != ImpactDic->ImpactDict.size()) {
        boosts_.clear();
        for (auto& [id, impact] : ImpactDic->ImpactDict) {
            std::vector<std::string>& targets = boosts_[impact.food];
            targets.insert(targets.end(), impact.impactList.begin(), impact.impactList.end());
        }
        indexedRecords_ = ImpactDic->ImpactDict.size();
        indexed_ = true;
    }
    auto it = boosts_.find(sourceFoodName);
    return it != boosts_.end() &&
           std::find(it->second.begin(), it->second.end(), targetFoodName) != it->second.end();
}

// Counts plates, not kinds of food: two neighbours of the same boosting food count twice. Empty
// plates and dead pieces are skipped.
int FoodImpactSystem::GetImpactCount(int gridIndex, const std::string& targetFoodName) {
    FoodItemSystem* items = GetFoodItemSystem();
    if (!items) return 0;
    // The neighbour lists of the 20 plates, made once.
    static const std::vector<std::vector<int>> around = [this] {
        std::vector<std::vector<int>> all;
        for (int i = 0; i < 20; ++i) all.push_back(GetSlotAroundId(i));
        return all;
    }();
    int count = 0;
    std::vector<int> outside;
    if (gridIndex < 0 || gridIndex >= 20) outside = GetSlotAroundId(gridIndex);
    const std::vector<int>& neighbours = gridIndex >= 0 && gridIndex < 20 ? around[gridIndex] : outside;
    for (int plate : neighbours) {
        auto it = items->FoodItemDrags.find(plate);
        if (it == items->FoodItemDrags.end() || !it->second) continue;
        if (CanImpact(it->second->itemName, targetFoodName)) ++count;
    }
    return count;
}

namespace {

// Products beyond this are cut off: far outside the int range, yet the sum of two cannot overflow.
constexpr int64_t kProductLimit = int64_t{1} << 62;

int64_t SaturatingProduct(int64_t a, int64_t b) {
    int64_t r = 0;
    // On overflow r holds a wrapped value, so the sign of the limit is taken from the operands.
    if (__builtin_mul_overflow(a, b, &r) || r > kProductLimit || r < -kProductLimit)
        return (a < 0) != (b < 0) ? -kProductLimit : kProductLimit;
    return r;
}

}  // namespace

// An empty plate earns 0, and a food without neighbour effect or without a boosting neighbour
// earns its base. Otherwise the count c, cut to MaxEffectCount when that is 1 or more, feeds both
// effects. Base 10, AddEffect 5, MultiplyEffect 2, three boosters and a cap of 2 give c = 2, then
// (10 + 2*5) + 10*2*2 = 60.
int FoodImpactSystem::CalculateFinalGold(int gridIndex) {
    FoodItemSystem* items = GetFoodItemSystem();
    if (!items) return 0;
    auto it = items->FoodItemDrags.find(gridIndex);
    if (it == items->FoodItemDrags.end() || !it->second) return 0;
    const FoodItemDrag& piece = *it->second;
    int b = piece.baseOut;
    if (!piece.isOtherFoodEffect) return b;
    int n = GetImpactCount(gridIndex, piece.itemName);
    int m = piece.MaxEffectCount;
    int c = 0;
    if (m >= 1 && n >= m)
        c = m;
    else if (n <= 0)
        return b;
    else
        c = n;
    // The base is part of the additive share only; a food with just a MultiplyEffect of 3, base 10
    // and c = 2 earns 60, not 70.
    int64_t a = piece.AddEffect >= 1 ? int64_t{b} + SaturatingProduct(c, piece.AddEffect) : 0;
    int64_t p =
        piece.MultiplyEffect >= 1 ? SaturatingProduct(SaturatingProduct(b, c), piece.MultiplyEffect) : 0;
    int64_t total = a + p;
    return static_cast<int>(
        std::clamp<int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::map<int, int> FoodImpactSystem::CalculateAllFinalGold() {
    std::map<int, int> result;
    FoodItemSystem* items = GetFoodItemSystem();
    if (!items) return result;
    // Goes by the plates in CurrentRoundFood, so a plate listed there without a live piece still
    // gets an entry, with 0.
    for (auto& [plate, instanceId] : items->CurrentRoundFood) result[plate] = CalculateFinalGold(plate);
    return result;
}
