/*
 * Checks how CSVDataManager turns the text of one table cell into lists, number ranges, random
 * counts and mapped values. Nearly all the tests walk a table of cases, giving the input, the
 * expected result and the exact warnings. LogCapture collects the warnings, and
 * ScopedRecordingRandom records each requested draw and answers with the lower bound. Bad cells
 * are expected to give a fallback result plus a warning, so the wording of the warnings is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/GameTestUtil.h"
#include "game/core/CSVDataManager.h"
#include "support/LogCapture.h"

namespace {

using Warnings = std::vector<std::string>;

// A line at another level fails the running test but is still collected, so the later comparison
// shows the full log text.
Warnings WarningsOf(const LogCapture& log) {
    Warnings out;
    for (auto& [level, text] : log.lines) {
        EXPECT_EQ(level, LogLevel::Warning) << text;
        out.push_back(text);
    }
    return out;
}

// One pair of outer quotes and the spaces around the braces are accepted. A bad item is dropped
// with a warning while its neighbours are kept, so {1,,2} gives 1 and 2. Missing braces reject the
// whole cell, and the warning quotes the cell untrimmed.
TEST(CSVCellParser, ParseList) {
    struct Case {
        std::string text;
        std::vector<int> list;
        Warnings warnings;
    };
    const Case cases[] = {
        {"{4,7,9}", {4, 7, 9}, {}},
        {"\"{1, 2 ,x}\"", {1, 2}, {"列表项 'x' 无法解析为整数"}},
        {"{}", {}, {}},
        {" {  } ", {}, {}},
        {"{1,,2}", {1, 2}, {"列表项 '' 无法解析为整数"}},
        {"{-3, +4}", {-3, 4}, {}},
        {"{1.5}", {}, {"列表项 '1.5' 无法解析为整数"}},
        {"", {}, {"列表字符串为空"}},
        {" 1,2 ", {}, {"无效的列表格式:  1,2 "}},
        {"{1,2", {}, {"无效的列表格式: {1,2"}},
        {"\"", {}, {"无效的列表格式: \""}},
    };
    // The capture is created inside the loop so that each case is compared with its own warnings
    // alone.
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(CSVDataManager::ParseList(c.text), c.list) << c.text;
        EXPECT_EQ(WarningsOf(log), c.warnings) << c.text;
    }
}

// Items are trimmed, and unlike in ParseList a blank one gives no warning, since any other text is
// a valid item.
TEST(CSVCellParser, ParseStringList) {
    struct Case {
        std::string text;
        std::vector<std::string> list;
        Warnings warnings;
    };
    const Case cases[] = {
        {"{面包,饼干,甜甜圈}", {"面包", "饼干", "甜甜圈"}, {}},
        {"\"{ 苹果 , ,香蕉,}\"", {"苹果", "香蕉"}, {}},  // empty items are skipped silently
        {"{}", {}, {}},
        {"", {}, {"列表字符串为空"}},
        {"苹果", {}, {"无效的列表格式: 苹果"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(CSVDataManager::ParseStringList(c.text), c.list) << c.text;
        EXPECT_EQ(WarningsOf(log), c.warnings) << c.text;
    }
}

// Spaces are trimmed outside the quotes and around each number, but not between a quote and its
// bracket: a quoted cell that starts with a space before '(' is rejected.
TEST(CSVCellParser, ParseRange) {
    struct Case {
        std::string text;
        bool ok;
        int min, max;
        Warnings warnings;
    };
    const Case cases[] = {
        {"(2,4)", true, 2, 4, {}},
        {"(5,2)", true, 5, 2, {}},  // not sorted
        {" \"( -1 , 3 )\" ", true, -1, 3, {}},
        {"\" (1,2)\"", false, 0, 0, {"无效的范围格式: \" (1,2)\"，应以 '(' 开始，以 ')' 结尾"}},
        {"", false, 0, 0, {"范围字符串为空"}},
        {"3", false, 0, 0, {"无效的范围格式: 3，应以 '(' 开始，以 ')' 结尾"}},
        {"( )", false, 0, 0, {"范围内容为空"}},
        {"(1,2,3)", false, 0, 0, {"无效的范围格式: (1,2,3)，应包含两个值（最小值和最大值）"}},
        {"(1)", false, 0, 0, {"无效的范围格式: (1)，应包含两个值（最小值和最大值）"}},
        {"(a, 2)", false, 0, 0, {"范围值解析失败: min='a', max='2'"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Both start at 99, a value no case expects, so a failed parse that left its outputs
        // untouched would show up. Failure has to set both to 0.
        int min = 99, max = 99;
        EXPECT_EQ(CSVDataManager::ParseRange(c.text, min, max), c.ok) << c.text;
        EXPECT_EQ(std::make_pair(min, max), std::make_pair(c.min, c.max)) << c.text;
        EXPECT_EQ(WarningsOf(log), c.warnings) << c.text;
    }
}

// The bounds are swapped before the draw: (5, 2) asks the random source for 2 to 5 and gets the
// lower bound, 2. Equal bounds still make a draw and give no warning.
TEST(CSVCellParser, GetRandomInRangeSwapsReversedBounds) {
    ScopedRecordingRandom random;
    LogCapture log;
    EXPECT_EQ(CSVDataManager::GetRandomInRange(5, 2), 2);
    EXPECT_EQ(CSVDataManager::GetRandomInRange(3, 3), 3);
    EXPECT_EQ(random.calls, (std::vector<std::pair<int, int>>{{2, 5}, {3, 3}}));
    EXPECT_EQ(WarningsOf(log), Warnings{"范围无效: min(5) > max(2)，将交换min和max的值"});
}

// No recording source is installed here, so the 200 draws test the real one, with both bounds
// allowed.
TEST(CSVCellParser, GetRandomInRangeStaysInsideTheBounds) {
    for (int i = 0; i < 200; ++i) {
        int v = CSVDataManager::GetRandomInRange(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
    }
}

// The cell is tried as a range first, then as a plain integer, and falls back to 1. That is why
// "3" gives 3 without a draw yet still logs the range warning. An empty cell gives 1 silently.
TEST(CSVCellParser, ParseCountRange) {
    struct Case {
        std::string text;
        int value;  // with a random source that answers the lower bound
        std::vector<std::pair<int, int>> draws;
        Warnings warnings;
    };
    const Case cases[] = {
        {"", 1, {}, {}},
        {"(2,4)", 2, {{2, 4}}, {}},
        {"(6,3)", 3, {{3, 6}}, {"范围无效: min(6) > max(3)，将交换min和max的值"}},
        {"3", 3, {}, {"无效的范围格式: 3，应以 '(' 开始，以 ')' 结尾"}},
        {"\" 7 \"", 7, {}, {"无效的范围格式: \" 7 \"，应以 '(' 开始，以 ')' 结尾"}},
        {"abc", 1, {}, {"无效的范围格式: abc，应以 '(' 开始，以 ')' 结尾"}},
        {"(x,1)", 1, {}, {"范围值解析失败: min='x', max='1'"}},
    };
    for (const auto& c : cases) {
        ScopedRecordingRandom random;
        LogCapture log;
        EXPECT_EQ(CSVDataManager::ParseCountRange(c.text), c.value) << c.text;
        EXPECT_EQ(random.calls, c.draws) << c.text;
        EXPECT_EQ(WarningsOf(log), c.warnings) << c.text;
    }
}

TEST(CSVCellParser, GetMappedValue) {
    struct Case {
        const char* keys;
        const char* values;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"{生菜,奶酪}", "{沙拉,披萨}", "奶酪", "披萨"},
        {"{生菜,奶酪,生菜}", "{沙拉,披萨,汤}", "生菜", "沙拉"},       // first position of the key
        {"{茶,牛奶,草莓}", "{奶茶,草莓蛋糕}", "草莓", std::nullopt},  // value list too short
        {"{生菜}", "{沙拉}", "番茄", std::nullopt},
        {"{生菜}", "{沙拉}", "生菜 ", std::nullopt},  // exact comparison
        {"{}", "{}", "生菜", std::nullopt},
    };
    for (const auto& c : cases) {
        // The std::string arguments select the overload that parses the cells itself; the second
        // call passes lists already parsed. Both must give the same answer.
        EXPECT_EQ(CSVDataManager::GetMappedValue(std::string(c.keys), std::string(c.values), c.key), c.value)
            << c.keys << " " << c.key;
        EXPECT_EQ(CSVDataManager::GetMappedValue(CSVDataManager::ParseStringList(c.keys),
                                                 CSVDataManager::ParseStringList(c.values), c.key),
                  c.value);
    }
}

}  // namespace
