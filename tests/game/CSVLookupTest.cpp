/*
 * Checks how CSVDataManager loads its tables and finds cells in them by id and column. The fixture
 * creates the manager as a component, which fills a store that the static lookup functions then
 * read. Tests call log.Clear() when they need to compare only the messages of their own calls.
 * Failed lookups return an empty result and log the reason.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/GameTestUtil.h"
#include "game/core/CSVDataManager.h"
#include "support/LogCapture.h"

namespace {

// The fixture folder holds TaskCSV, foodImpactCSV and extraCSV, not the other two tables.
class CSVLookup : public ::testing::Test {
  protected:
    // The lookups are static, but the store is filled by creating the component, so this has to
    // run before any of them.
    void SetUp() override {
        GameObject* go = GameObject::Create("CSV");
        manager = go->AddComponent<CSVDataManager>();  // loads the tables on creation
    }
    // Members are built in this order and destroyed in reverse. The log is therefore already
    // listening, and the asset folder already set, when SetUp loads the tables.
    LogCapture log;
    ScopedAssets assets{FOODSTALL_TEST_DATA "/csv"};
    Engine engine;
    CSVDataManager* manager = nullptr;
};

TEST_F(CSVLookup, LoadsTheTablesWhenCreated) {
    EXPECT_TRUE(log.Has(LogLevel::Info, "[CSVDataManager] 加载成功: TaskCSV，共 5 行"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "[CSVDataManager] 加载成功: foodImpactCSV，共 2 行"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "[CSVDataManager] 加载失败: foodItemCSV"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "[CSVDataManager] 加载失败: foodMergeCSV"));
    // The summary comes last and counts the tables that loaded, so the two failures leave it at 2.
    EXPECT_EQ(log.lines.back(),
              std::make_pair(LogLevel::Info, std::string("[CSVDataManager] 加载完成，共 2 个表格")));
    EXPECT_EQ(CSVDataManager::CsvData().size(), 2u);
    // The indexes are row, then cell, and second is the cell's text: the third cell of the second
    // data row. The list is stored as raw text and not split on loading.
    EXPECT_EQ(CSVDataManager::CsvData().at("foodImpactCSV")[1][2].second, "{香蕉,果汁}");
}

// The repeated extraCSV and the already loaded TaskCSV add no log line, so the one expected line
// proves that neither was read again.
TEST_F(CSVLookup, AddAndLoadCSVLoadsATableOnce) {
    log.Clear();
    manager->AddAndLoadCSV("extraCSV");
    manager->AddAndLoadCSV("extraCSV");
    manager->AddAndLoadCSV("TaskCSV");
    EXPECT_EQ(log.lines, (std::vector<std::pair<LogLevel, std::string>>{
                             {LogLevel::Info, "[CSVDataManager] 加载成功: extraCSV，共 1 行"}}));
    EXPECT_EQ(CSVDataManager::GetValueByIDAndColumn("extraCSV", "1", "itemName"), "x");
}

// LoadAllCSVFiles drops tables added by hand; whoever needs extraCSV must add it again afterwards.
TEST_F(CSVLookup, LoadingAgainStartsFromAnEmptyStore) {
    manager->AddAndLoadCSV("extraCSV");
    manager->LoadAllCSVFiles();
    EXPECT_EQ(CSVDataManager::CsvData().count("extraCSV"), 0u);
}

// Table, id and column must not be empty. An unknown value column is reported as a missing column,
// but an unknown id column is reported as a missing id, because no row can then match.
TEST_F(CSVLookup, GetValueByIDAndColumn) {
    struct Case {
        const char* table;
        const char* id;
        const char* column;
        const char* idColumn;
        std::optional<std::string> value;
        const char* error;  // logged at error level, or null
    };
    const Case cases[] = {
        {"TaskCSV", "3", "需要金币", "id", "60", nullptr},   // id column found without regard to case
        {"TaskCSV", "03", "需要金币", "ID", "90", nullptr},  // the id matches the cell exactly
        {"TaskCSV", "1", "剩余天数", "Id", "3", nullptr},
        {"foodImpactCSV", "2", "食物", "ID", "橙子", nullptr},
        {"TaskCSV", "7", "需要金币", "ID", std::nullopt, "ID '7' 未找到在表 'TaskCSV' 中"},
        {"TaskCSV", " 3", "需要金币", "ID", std::nullopt, "ID ' 3' 未找到在表 'TaskCSV' 中"},
        {"TaskCSV", "3", "金币", "ID", std::nullopt, "列名 '金币' 未找到在表 'TaskCSV' 中"},
        {"TaskCSV", "3", "需要金币", "编号", std::nullopt, "ID '3' 未找到在表 'TaskCSV' 中"},
        {"NoSuchCSV", "3", "需要金币", "ID", std::nullopt, "表格未找到: NoSuchCSV"},
        {"", "3", "需要金币", "ID", std::nullopt, "参数不能为空"},
        {"TaskCSV", "", "需要金币", "ID", std::nullopt, "参数不能为空"},
        {"TaskCSV", "3", "", "ID", std::nullopt, "参数不能为空"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_EQ(CSVDataManager::GetValueByIDAndColumn(c.table, c.id, c.column, c.idColumn), c.value)
            << c.table << " " << c.id << " " << c.column;
        // A failure must log its one error and nothing else, and a hit must log nothing.
        if (c.error) {
            EXPECT_EQ(log.lines, (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Error, c.error}}));
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

// The five rows give three ids, each listed where it first appears. Ids are compared as text, so
// 03 and 3 stay separate. The lower-case "id" still finds the ID column.
TEST_F(CSVLookup, GetAllIDsInFirstOccurrenceOrder) {
    log.Clear();
    EXPECT_EQ(CSVDataManager::GetAllIDs("TaskCSV", "id"), (std::vector<std::string>{"1", "03", "3"}));
    EXPECT_TRUE(log.lines.empty());
}

// A missing id column gives one warning for each of the five rows and then one for the table,
// while a missing table is an error.
TEST_F(CSVLookup, GetAllIDsWithoutTheIdColumn) {
    log.Clear();
    EXPECT_TRUE(CSVDataManager::GetAllIDs("TaskCSV", "编号").empty());
    EXPECT_EQ(log.Count("行数据中未找到ID列（编号），跳过该行"), 5);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "表 TaskCSV 中无有效ID"));

    log.Clear();
    EXPECT_TRUE(CSVDataManager::GetAllIDs("NoSuchCSV").empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "表格未找到: NoSuchCSV"));
}

}  // namespace
