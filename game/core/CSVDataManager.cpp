/*
 * Loads CSV text into one shared map of tables and answers lookups from it. On loading, ReadCSV
 * cuts the text into lines, ParseCSVLine cuts each line into fields, and the trimmed cells are
 * stored under their column names. Lookups scan the rows in file order and return copies, so a
 * table must be loaded before it is asked for; otherwise an error is logged and the result is
 * empty. The cell parsers at the end work on text alone and turn list, range and count cells into
 * values.
 */
#include "game/core/CSVDataManager.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Utf8.h"

// Keyed by the name a table was loaded under. A table whose load failed gets no entry, while one
// with a header and no rows gets an empty one.
std::map<std::string, CSVTable> CSVDataManager::csvData;

namespace {

bool IsAsciiSpace(unsigned char c) {
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length of the white space character that starts at s[i], or 0.
size_t SpaceAt(std::string_view s, size_t i) {
    // Reads past the end give 0, which matches none of the bytes below, so a sequence cut off at
    // the end is not taken for a space.
    auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    if (IsAsciiSpace(b(0))) return 1;
    // U+0085 (next line) and U+00A0 (no-break space).
    if (b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (b(0) == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;                                                // U+2000..200A, 2028, 2029, 202F
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000, the full-width space
    return 0;
}

// Length of the white space character that ends s at `end`, or 0.
size_t SpaceBefore(std::string_view s, size_t end) {
    // Tries each width and accepts one only if the character fills it exactly up to the end. For
    // the bytes E3 80 80, widths 1 and 2 see only 80 bytes and fail, and width 3 matches.
    for (size_t len = 1; len <= 3 && len <= end; ++len)
        if (SpaceAt(s.substr(0, end), end - len) == len) return len;
    return 0;
}

// Folds only A to Z, so "Id" equals "ID", while bytes outside ASCII must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The first cell whose column name equals `name` ignoring case.
const std::string* FindCell(const CSVRow& row, const std::string& name) {
    // The result points into the row, so it holds only as long as the row is neither changed nor
    // dropped.
    for (auto& [column, cell] : row)
        if (EqualsIgnoreCase(column, name)) return &cell;
    return nullptr;
}

// Trimmed, and one pair of surrounding double quotes dropped.
std::string Unquote(const std::string& text) {
    std::string s = CSVDataManager::Trim(text);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// Keeps empty pieces: "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> SplitAtCommas(std::string_view s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        parts.emplace_back(
            s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The trimmed inside of a "{...}" list cell, or nothing (with the warnings of a bad list).
std::optional<std::string> ListInside(const std::string& text) {
    if (text.empty()) {
        Log::Warning("列表字符串为空");
        return std::nullopt;
    }
    std::string s = Unquote(text);
    if (s.size() < 2 || s.front() != '{' || s.back() != '}') {
        Log::Warning("无效的列表格式: " + text);
        return std::nullopt;
    }
    // "{}" yields an empty string, not nothing, so callers can tell an empty list from a malformed
    // one.
    return CSVDataManager::Trim(std::string_view(s).substr(1, s.size() - 2));
}

}  // namespace

std::string CSVDataManager::Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    // Moves by whole characters, so a multi-byte space goes completely or not at all. A full-width
    // space followed by "3 " moves begin by 3 bytes, then end back by 1, and leaves "3".
    while (begin < end) {
        size_t n = SpaceAt(text.substr(0, end), begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        // Cutting the view at begin stops the backward search from reaching into what the first
        // loop has removed.
        size_t n = SpaceBefore(text.substr(begin), end - begin);
        if (n == 0) break;
        end -= n;
    }
    return std::string(text.substr(begin, end - begin));
}

bool CSVDataManager::TryParseInt(std::string_view text, int& out) {
    std::string s = Trim(text);
    std::string_view v = s;
    // from_chars takes a minus sign but no plus, so the plus is removed here; a bare "+" and "+-5"
    // are refused.
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (v.empty() || v.front() == '-') return false;
    }
    int value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text must be used up, so "12a" fails, as do an empty text and a number too large
    // for int. The caller's value is written only on success.
    if (ec != std::errc() || ptr != v.data() + v.size()) return false;
    out = value;
    return true;
}

// ---- loading ----

void CSVDataManager::LoadAllCSVFiles() {
    // Empties the whole map, so a table added through AddAndLoadCSV stays only if its name is also
    // in csvTableNames.
    csvData.clear();
    for (auto& name : csvTableNames) LoadCSVFile(name);
    Log::Info("[CSVDataManager] 加载完成，共 {0} 个表格", csvData.size());
}

void CSVDataManager::AddAndLoadCSV(const std::string& tableName) {
    // A table that failed before has no entry and is tried again; one already present is not read
    // anew.
    if (csvData.count(tableName) == 0) LoadCSVFile(tableName);
}

void CSVDataManager::LoadCSVFile(const std::string& tableName) {
    try {
        std::optional<std::string> text = Assets::LoadText(tableName);
        if (!text) {
            Log::Error("[CSVDataManager] 加载失败: " + tableName);
            return;
        }
        // Parsed completely before it is stored, so an exception in parsing leaves an earlier
        // entry as it was.
        CSVTable rows = ReadCSV(*text, tableName);
        size_t count = rows.size();
        csvData[tableName] = std::move(rows);
        Log::Info("[CSVDataManager] 加载成功: {0}，共 {1} 行", tableName, count);
    } catch (const std::exception& e) {
        // Ending the exception here lets LoadAllCSVFiles go on with the next table.
        Log::Exception("[CSVDataManager] 加载异常: " + tableName + ", 错误: " + e.what());
    }
}

// Reads the assets directly and leaves csvData alone, so it can run before or after loading. A
// table whose rows were all skipped counts as having none.
std::vector<std::string> CSVDataManager::CheckTables() {
    std::vector<std::string> faults;
    for (auto& name : kTableNames) {
        std::optional<std::string> text = Assets::LoadText(name);
        if (!text)
            faults.push_back("table " + name + " is missing");
        else if (ReadCSV(*text, name).empty())
            faults.push_back("table " + name + " has no rows");
    }
    return faults;
}

CSVTable CSVDataManager::ReadCSV(std::string_view text, std::string_view tableName) {
    // Text that is not UTF-8 would fail every later save of a record holding it: each bad
    // sequence is replaced at once and reported with its table, line and column.
    auto repair = [&](std::string& cell, size_t line, const std::string& column) {
        if (Utf8::Repair(cell))
            Log::Warning("[CSVDataManager] 表 {0} 第 {1} 行「{2}」列有无效的 UTF-8 文字，已替换为 U+FFFD",
                         tableName, line, column);
    };
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Runs one step past the last character so that a final line without a line break is still
    // added.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        // Empty lines are dropped, so the line numbers in the warnings count only the lines kept.
        // Lines are cut before quotes are looked at, so a quoted cell cannot span two of them.
        if (i > start) lines.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }

    CSVTable rows;
    if (lines.empty()) {
        Log::Warning("CSV内容为空");
        return rows;
    }
    std::vector<std::string> header = ParseCSVLine(lines[0]);
    for (size_t c = 0; c < header.size(); ++c) {
        header[c] = Trim(header[c]);
        // The name passed for the message is the cell itself, so the warning shows it already
        // repaired.
        repair(header[c], 1, header[c]);
    }

    for (size_t li = 1; li < lines.size(); ++li) {
        std::vector<std::string> fields = ParseCSVLine(lines[li]);
        // With a wrong count, cells would land under the wrong columns. Under three columns,
        // 5,{1,2},x splits into four fields and is skipped; the list needs quotes around it.
        if (fields.size() != header.size()) {
            Log::Warning("第 {0} 行列数不匹配（找到 {1} 列，应为 {2} 列），跳过该行", li + 1, fields.size(),
                         header.size());
            continue;
        }
        CSVRow row;
        for (size_t c = 0; c < header.size(); ++c) {
            std::string cell = Trim(fields[c]);
            repair(cell, li + 1, header[c]);
            // If the header repeats a name, the later cell replaces the earlier one. This
            // comparison minds case, so "ID" and "id" stay two columns, of which FindCell returns
            // the first.
            auto same = std::find_if(row.begin(), row.end(), [&](auto& p) { return p.first == header[c]; });
            if (same != row.end())
                same->second = std::move(cell);
            else
                row.emplace_back(header[c], std::move(cell));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> CSVDataManager::ParseCSVLine(std::string_view line) {
    std::vector<std::string> fields;
    std::string current;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one: "a ""b"", c",d gives the fields a "b",
            // c and d. Any other quote only switches the quoted state and is not kept.
            if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == ',' && !inQuotes) {
            fields.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // field.
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no comma after it. Adding it here means that "a," gives two fields, the
    // second empty, and that an unclosed quote takes the rest of the line.
    fields.push_back(std::move(current));
    return fields;
}

// ---- lookups ----

std::optional<std::string> CSVDataManager::GetValueByIDAndColumn(const std::string& tableName,
                                                                 const std::string& id,
                                                                 const std::string& columnName,
                                                                 const std::string& idColumnName) {
    if (tableName.empty() || id.empty() || columnName.empty()) {
        Log::Error("参数不能为空");
        return std::nullopt;
    }
    auto table = csvData.find(tableName);
    if (table == csvData.end()) {
        Log::Error("表格未找到: " + tableName);
        return std::nullopt;
    }
    for (const CSVRow& row : table->second) {
        const std::string* idCell = FindCell(row, idColumnName);
        // IDs are compared as exact text, unlike column names, so "01" does not find "1". The
        // first matching row wins.
        if (!idCell || *idCell != id) continue;
        const std::string* cell = FindCell(row, columnName);
        if (!cell) {
            Log::Error("列名 '" + columnName + "' 未找到在表 '" + tableName + "' 中");
            return std::nullopt;
        }
        // An empty cell comes back as an empty string; nothing is returned only when the table,
        // row or column is not found.
        return *cell;
    }
    Log::Error("ID '" + id + "' 未找到在表 '" + tableName + "' 中");
    return std::nullopt;
}

std::vector<std::string> CSVDataManager::GetAllIDs(const std::string& tableName,
                                                   const std::string& idColumnName) {
    std::vector<std::string> ids;
    auto table = csvData.find(tableName);
    if (table == csvData.end()) {
        Log::Error("表格未找到: " + tableName);
        return ids;
    }
    for (const CSVRow& row : table->second) {
        const std::string* idCell = FindCell(row, idColumnName);
        if (!idCell) {
            Log::Warning("行数据中未找到ID列（" + idColumnName + "），跳过该行");
            continue;
        }
        std::string id = Trim(*idCell);
        // The search through the list drops repeats and still keeps the order of first appearance,
        // which a set would lose.
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    if (ids.empty()) Log::Warning("表 " + tableName + " 中无有效ID");
    return ids;
}

// ---- cell parsers ----

std::vector<int> CSVDataManager::ParseList(const std::string& text) {
    std::vector<int> result;
    std::optional<std::string> inside = ListInside(text);
    // An empty list stops here, since SplitAtCommas would make one blank item of it and cause a
    // warning.
    if (!inside || inside->empty()) return result;
    for (auto& part : SplitAtCommas(*inside)) {
        std::string item = Trim(part);
        int value = 0;
        if (TryParseInt(item, value))
            result.push_back(value);
        else
            Log::Warning("列表项 '" + item + "' 无法解析为整数");
    }
    return result;
}

std::vector<std::string> CSVDataManager::ParseStringList(const std::string& text) {
    std::vector<std::string> result;
    std::optional<std::string> inside = ListInside(text);
    if (!inside || inside->empty()) return result;
    for (auto& part : SplitAtCommas(*inside)) {
        std::string item = Trim(part);
        // Blank items are dropped without a warning, so "{a,,b}" gives b the index 1.
        if (!item.empty()) result.push_back(std::move(item));
    }
    return result;
}

bool CSVDataManager::ParseRange(const std::string& text, int& min, int& max) {
    // Set first, so every failure below leaves both at 0.
    min = max = 0;
    if (text.empty()) {
        Log::Warning("范围字符串为空");
        return false;
    }
    std::string s = Unquote(text);
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') {
        Log::Warning("无效的范围格式: " + text + "，应以 '(' 开始，以 ')' 结尾");
        return false;
    }
    std::string inside = Trim(std::string_view(s).substr(1, s.size() - 2));
    if (inside.empty()) {
        Log::Warning("范围内容为空");
        return false;
    }
    std::vector<std::string> parts = SplitAtCommas(inside);
    if (parts.size() != 2) {
        Log::Warning("无效的范围格式: " + text + "，应包含两个值（最小值和最大值）");
        return false;
    }
    std::string first = Trim(parts[0]), second = Trim(parts[1]);
    // Parsed into locals so that a bad second value does not leave only the first one set. The
    // order is not checked: "(5,2)" succeeds with min 5 and max 2, and GetRandomInRange swaps
    // them.
    int a = 0, b = 0;
    if (!TryParseInt(first, a) || !TryParseInt(second, b)) {
        Log::Warning("范围值解析失败: min='" + first + "', max='" + second + "'");
        return false;
    }
    min = a;
    max = b;
    return true;
}

int CSVDataManager::GetRandomInRange(int min, int max) {
    if (max < min) {
        Log::Warning("范围无效: min({0}) > max({1})，将交换min和max的值", min, max);
        std::swap(min, max);
    }
    return Platform::Random().Range(min, max);
}

int CSVDataManager::ParseCountRange(const std::string& text) {
    // An empty cell means a count of 1 and is handled before ParseRange, which would warn about
    // it.
    if (text.empty()) return 1;
    int min = 0, max = 0;
    if (ParseRange(text, min, max)) return GetRandomInRange(min, max);
    int value = 0;
    // A plain number such as "3" is not a range and is taken as it is; text that is neither gives
    // 1.
    return TryParseInt(Unquote(text), value) ? value : 1;
}

std::optional<std::string> CSVDataManager::GetMappedValue(const std::string& keyListText,
                                                          const std::string& valueListText,
                                                          const std::string& key) {
    // Both lists are parsed on each call; the overload on vectors spares that when they are
    // already parsed.
    return GetMappedValue(ParseStringList(keyListText), ParseStringList(valueListText), key);
}

std::optional<std::string> CSVDataManager::GetMappedValue(const std::vector<std::string>& keys,
                                                          const std::vector<std::string>& values,
                                                          const std::string& key) {
    // If a key is repeated, its first position decides the value.
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return std::nullopt;
    size_t index = static_cast<size_t>(it - keys.begin());
    // A key beyond the end of a shorter value list gives nothing, just like an unknown key.
    if (index >= values.size()) return std::nullopt;
    return values[index];
}
