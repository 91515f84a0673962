#pragma once
// The game's data tables. The component loads the four tables when it is created; the store of
// rows is process-wide and read through the static lookups and cell parsers.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

// One row: (column name, cell text) pairs in column order, names unique.
using CSVRow = std::vector<std::pair<std::string, std::string>>;
using CSVTable = std::vector<CSVRow>;

class CSVDataManager : public Component {
  public:
    // Empties the store, loads every table of csvTableNames and logs the count.
    void LoadAllCSVFiles();
    // Loads a further table unless it is already in the store.
    void AddAndLoadCSV(const std::string& tableName);

    static inline const std::vector<std::string> kTableNames{"foodItemCSV", "foodImpactCSV", "foodMergeCSV",
                                                             "TaskCSV"};
    const std::vector<std::string> csvTableNames = kTableNames;
    // One line per table of kTableNames that the assets in use lack or that has no rows (the
    // check of a new content version before it is taken).
    static std::vector<std::string> CheckTables();

    // The store: table name -> rows in file order.
    static const std::map<std::string, CSVTable>& CsvData() { return csvData; }

    // Reading text.
    // tableName names the table in the warnings.
    static CSVTable ReadCSV(std::string_view text, std::string_view tableName = {});
    static std::vector<std::string> ParseCSVLine(std::string_view line);

    // Lookups.
    static std::optional<std::string> GetValueByIDAndColumn(const std::string& tableName,
                                                            const std::string& id,
                                                            const std::string& columnName,
                                                            const std::string& idColumnName = "ID");
    static std::vector<std::string> GetAllIDs(const std::string& tableName,
                                              const std::string& idColumnName = "ID");

    // Cell parsers.
    static std::vector<int> ParseList(const std::string& text);
    static std::vector<std::string> ParseStringList(const std::string& text);
    static bool ParseRange(const std::string& text, int& min, int& max);
    static int GetRandomInRange(int min, int max);
    static int ParseCountRange(const std::string& text);
    static std::optional<std::string> GetMappedValue(const std::string& keyListText,
                                                     const std::string& valueListText,
                                                     const std::string& key);
    static std::optional<std::string> GetMappedValue(const std::vector<std::string>& keys,
                                                     const std::vector<std::string>& values,
                                                     const std::string& key);

    // Shared by the cell readers: white space trimmed as the tables' writers expect
    // (ASCII and Unicode spaces), and a strict 32-bit integer parse (optional sign, digits only,
    // surrounding white space allowed).
    static std::string Trim(std::string_view text);
    static bool TryParseInt(std::string_view text, int& out);

  protected:
    void OnCreate() override { LoadAllCSVFiles(); }

  private:
    static void LoadCSVFile(const std::string& tableName);

    static std::map<std::string, CSVTable> csvData;
};
