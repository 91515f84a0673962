/*
 * Cross-checks the loaded tables and gathers readable fault lines instead of stopping at the first
 * broken reference. It works in stages: the tables must be present, then their cells must parse,
 * and only then are names, recipes and levels compared. A failure in either of the first two
 * stages returns early, because the later checks need complete data. It reads what CSVDataManager
 * holds, so loading must come first.
 */
#include "game/board/TableCheck.h"

#include <set>

#include <fmt/format.h>

#include "game/board/FoodTables.h"
#include "game/core/CSVDataManager.h"
#include "game/core/GlobalDef.h"

namespace TableCheck {

std::vector<std::string> CheckLoadedTables() {
    using namespace GlobalDef;
    std::vector<std::string> faults;
    for (const char* table : {FOODITEMCSV, FOODIMPACTCSV, FOODMERGECSV, TASKCSV})
        if (CSVDataManager::CsvData().count(table) == 0)
            faults.push_back(fmt::format("表 {0} 未加载", table));
    // Leaves before the readers below, which need these tables.
    if (!faults.empty()) return faults;

    FoodTables::Templates templates;
    FoodImpactDic impacts;
    FoodMergeDic merges;
    try {
        templates = FoodTables::ReadFoodTemplates();
        impacts = FoodTables::ReadImpactTable();
        merges = FoodTables::ReadMergeTable();
    } catch (const TableCellError& e) {
        // The exception ends the reading at the first bad cell, so this stage adds at most one
        // fault.
        faults.push_back(e.what());
        return faults;
    }

    // Other tables refer to foods by name, not by ID, so the names go into a set for quick lookup.
    std::set<std::string> names;
    for (auto& [id, t] : templates.byId) names.insert(t.itemName);
    auto missing = [&](const std::string& name) { return names.count(name) == 0; };

    for (int id : templates.order) {
        const FoodItem& t = templates.byId[id];
        const std::string& evolution = t.selfDestroyEvolution;
        // Both an empty cell and "0" mean that there is no evolution, so neither is looked up as a
        // name.
        if (!evolution.empty() && evolution != "0" && missing(evolution))
            faults.push_back(fmt::format("{0} ID {1} ({2}): 进化食物 {3} 没有模板", FOODITEMCSV, id,
                                         t.itemName, evolution));
        if (!t.selfMadeFood.empty() && missing(t.selfMadeFood))
            faults.push_back(fmt::format("{0} ID {1} ({2}): 自生产食物 {3} 没有模板", FOODITEMCSV, id,
                                         t.itemName, t.selfMadeFood));
    }

    for (auto& [id, impact] : impacts.ImpactDict) {
        if (missing(impact.food))
            faults.push_back(fmt::format("{0} ID {1}: 食物 {2} 没有模板", FOODIMPACTCSV, id, impact.food));
        for (auto& target : impact.impactList)
            if (missing(target))
                faults.push_back(
                    fmt::format("{0} ID {1}: 影响列表中的 {2} 没有模板", FOODIMPACTCSV, id, target));
    }

    for (auto& [id, merge] : merges.MergeDict) {
        if (missing(merge.food))
            faults.push_back(fmt::format("{0} ID {1}: 融合水果 {2} 没有模板", FOODMERGECSV, id, merge.food));
        for (auto& partner : merge.mergeList)
            if (missing(partner))
                faults.push_back(
                    fmt::format("{0} ID {1}: 融合列表中的 {2} 没有模板", FOODMERGECSV, id, partner));
        for (auto& result : merge.mergeResult)
            if (missing(result))
                faults.push_back(
                    fmt::format("{0} ID {1}: 融合结果中的 {2} 没有模板", FOODMERGECSV, id, result));
        // Partners and results pair up by position: three partners with two results would leave
        // the third without one.
        if (merge.mergeList.size() != merge.mergeResult.size())
            faults.push_back(fmt::format("{0} ID {1}: 融合列表有 {2} 项，融合结果有 {3} 项", FOODMERGECSV, id,
                                         merge.mergeList.size(), merge.mergeResult.size()));
    }

    int previous = 0;
    // GetAllIDs keeps the file's row order, which this check relies on, and returns a repeated ID
    // once.
    for (const std::string& id : CSVDataManager::GetAllIDs(TASKCSV, ID)) {
        int level = 0;
        if (!CSVDataManager::TryParseInt(id, level))
            faults.push_back(fmt::format("{0} ID {1}: 关卡不是整数", TASKCSV, id));
        else if (level != previous + 1)
            faults.push_back(
                fmt::format("{0} ID {1}: 关卡顺序错误，应为关卡 {2}", TASKCSV, id, previous + 1));
        // Follows the level just read, so one gap gives one fault: in 1, 2, 4, 5 the 4 is reported
        // as expecting 3, and 5 then passes.
        previous = level;
        for (const char* column : {TASK_REMAIN_DAY, TASK_NEED_GOLD}) {
            int value = 0;
            // A missing value becomes an empty string, which TryParseInt rejects, so it is
            // reported like any other cell that is not an integer.
            std::string cell = CSVDataManager::GetValueByIDAndColumn(TASKCSV, id, column, ID).value_or("");
            if (!CSVDataManager::TryParseInt(cell, value))
                faults.push_back(
                    fmt::format("{0} ID {1} 列 {2} 不是整数: \"{3}\"", TASKCSV, id, column, cell));
        }
    }
    return faults;
}

}  // namespace TableCheck
