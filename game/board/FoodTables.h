#pragma once
// Readers of the three food tables, shared by the systems that load them and by the table check.
// They read the loaded CSV store (CSVDataManager) exactly as the game does.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/board/FoodImpactDic.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodMergeDic.h"

// A cell that must hold an integer does not (or is missing); names the table, the id and the column.
class TableCellError : public std::runtime_error {
  public:
    TableCellError(const std::string& table, const std::string& id, const std::string& column,
                   const std::string& cell, bool missing);
    std::string table, id, column;
};

namespace FoodTables {

struct Templates {
    std::map<int, FoodItem> byId;
    std::vector<int> order;  // ids in table order
};

// Every row of "foodItemCSV"; throws TableCellError at the first bad integer cell or id.
Templates ReadFoodTemplates();
// "foodImpactCSV" by id; throws TableCellError for an id that is not an integer.
FoodImpactDic ReadImpactTable();
// "foodMergeCSV" by id; throws TableCellError for an id that is not an integer.
FoodMergeDic ReadMergeTable();

}  // namespace FoodTables
