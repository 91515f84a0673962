#pragma once
// Checks that the loaded data tables fit together: every food name they refer to has a template,
// recipes pair each partner with a result, and the levels run 1, 2, 3, ... in order.
#include <string>
#include <vector>

namespace TableCheck {

// One line per fault found in the tables loaded by CSVDataManager; empty when there is none.
std::vector<std::string> CheckLoadedTables();

}  // namespace TableCheck
