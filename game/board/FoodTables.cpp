/*
 * Builds the food templates, the impact lists and the merge recipes from the loaded CSV store.
 * Each reader walks the ids of its table as text, fetches the cells of that row by column name and
 * files the result under the parsed integer id. Text cells may be missing and then read as empty,
 * whereas a bad integer cell or id throws TableCellError and ends the whole read, so a caller
 * never gets a partly filled table.
 */
#include "game/board/FoodTables.h"

#include <optional>

#include <fmt/format.h>

#include "game/core/CSVDataManager.h"
#include "game/core/GlobalDef.h"

// The parameters hide the members of the same name, so the message is built from the arguments.
// The place of the error is also kept in members, so a handler need not take the text apart.
TableCellError::TableCellError(const std::string& table, const std::string& id, const std::string& column,
                               const std::string& cell, bool missing)
    : std::runtime_error(
          missing ? fmt::format("表 {0} 的 ID {1} 缺少列 {2}", table, id, column)
                  : fmt::format("表 {0} 的 ID {1} 列 {2} 不是整数: \"{3}\"", table, id, column, cell)),
      table(table),
      id(id),
      column(column) {}

namespace {

// The id text serves as both row and offending cell in the error, because the id column itself is
// what failed to parse.
int ParseId(const char* table, const std::string& id) {
    int key = 0;
    if (!CSVDataManager::TryParseInt(id, key)) throw TableCellError(table, id, GlobalDef::ID, id, false);
    return key;
}

std::string Cell(const char* table, const std::string& id, const char* column) {
    return CSVDataManager::GetValueByIDAndColumn(table, id, column, GlobalDef::ID).value_or("");
}

int IntCell(const char* table, const std::string& id, const char* column) {
    std::optional<std::string> cell = CSVDataManager::GetValueByIDAndColumn(table, id, column, GlobalDef::ID);
    // A missing column and an unreadable number are told apart here, since the error words them
    // differently.
    if (!cell) throw TableCellError(table, id, column, "", true);
    int value = 0;
    if (!CSVDataManager::TryParseInt(*cell, value)) throw TableCellError(table, id, column, *cell, false);
    return value;
}

// Flags count only as the exact text "1".
bool FlagCell(const char* table, const std::string& id, const char* column) {
    return Cell(table, id, column) == "1";
}

}  // namespace

namespace FoodTables {

Templates ReadFoodTemplates() {
    using namespace GlobalDef;
    const char* t = FOODITEMCSV;
    Templates result;
    for (const std::string& id : CSVDataManager::GetAllIDs(t, ID)) {
        FoodItem item;
        item.itemId = ParseId(t, id);
        item.itemName = Cell(t, id, ITEMNAME);
        item.itemDesc = Cell(t, id, ITEMDESC);
        item.rarityLV = IntCell(t, id, RARITYLV);
        item.probability = IntCell(t, id, PROBABILITY);
        item.baseOut = IntCell(t, id, BASEOUT);
        item.delayOut = IntCell(t, id, DELAYOUT);
        item.probabilityTimer = IntCell(t, id, PROBABILITY_TIMER);
        item.delayTimer = IntCell(t, id, DELAY_TIMER);
        item.selfDestroyTimer = IntCell(t, id, SELF_DESTROY_TIMER);
        item.selfDestroyPro = IntCell(t, id, SELF_DESTROY_PRO);
        item.selfDestroyOut = Cell(t, id, SELF_DESTROY_OUT);
        item.selfDestroyEvolution = Cell(t, id, SELF_DESTROY_EVOLUTION);
        item.selfMadeTimer = IntCell(t, id, SELF_MADE_TIMER);
        item.selfMadePro = IntCell(t, id, SELF_MADE_PRO);
        item.selfMadeFood = Cell(t, id, SELF_MADE_FOOD);
        item.selfMadeFoodCount = Cell(t, id, SELF_MADE_FOOD_COUNT);
        item.isOtherFoodEffect = FlagCell(t, id, IS_OTHER_FOOD_EFFECT);
        item.AddEffect = IntCell(t, id, ADDEFFECT);
        item.MultiplyEffect = IntCell(t, id, MULTIPLYEFFECT);
        item.MaxEffectCount = IntCell(t, id, MAXEFFECTCOUNT);
        item.inBag = FlagCell(t, id, INBAG);
        item.cost = IntCell(t, id, COST);
        // The check must come before the insertion below, which would make every id look known. If
        // two id texts parse to the same integer, the later row replaces the template but the id
        // keeps its first place in the order.
        if (result.byId.count(item.itemId) == 0) result.order.push_back(item.itemId);
        // std::move is only a cast, so itemId is still read as the key before the contents are
        // moved out.
        result.byId[item.itemId] = std::move(item);
    }
    return result;
}

FoodImpactDic ReadImpactTable() {
    using namespace GlobalDef;
    FoodImpactDic dic;
    for (const std::string& id : CSVDataManager::GetAllIDs(FOODIMPACTCSV, ID)) {
        FoodImpact impact;
        impact.id = ParseId(FOODIMPACTCSV, id);
        impact.food = Cell(FOODIMPACTCSV, id, IMPACT_FOOD);
        impact.impactList = CSVDataManager::ParseStringList(Cell(FOODIMPACTCSV, id, IMPACT_LIST));
        dic.ImpactDict[impact.id] = std::move(impact);
    }
    return dic;
}

FoodMergeDic ReadMergeTable() {
    using namespace GlobalDef;
    FoodMergeDic dic;
    for (const std::string& id : CSVDataManager::GetAllIDs(FOODMERGECSV, ID)) {
        FoodMerge merge;
        merge.id = ParseId(FOODMERGECSV, id);
        merge.food = Cell(FOODMERGECSV, id, MERGE_FOOD);
        // Both lists are stored as parsed; their lengths are not compared here.
        merge.mergeList = CSVDataManager::ParseStringList(Cell(FOODMERGECSV, id, MERGE_LIST));
        merge.mergeResult = CSVDataManager::ParseStringList(Cell(FOODMERGECSV, id, MERGE_RESULT));
        // The map sorts by id, so the recipe search runs in rising id and not in table order.
        dic.MergeDict[merge.id] = std::move(merge);
    }
    return dic;
}

}  // namespace FoodTables
