/*
 * Checks the path from CSV text to rows: ParseCSVLine splits a line into fields, and ReadCSV pairs
 * them with the header's names, trims them and drops lines of the wrong width. Trim and
 * TryParseInt, the helpers for cell text, are tested at the end. A row is an ordered list of name
 * and value pairs, so the comparisons check column order as well as content.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/CSVDataManager.h"
#include "support/LogCapture.h"

namespace {

using Fields = std::vector<std::string>;

struct LineCase {
    const char* line;
    Fields fields;
};

// A quote switches quoting on or off and is dropped, while a doubled quote inside quotes stands
// for one quote. Brackets protect nothing: an unquoted (3,4) becomes two fields, "(3" and "4)". An
// unclosed quote takes in the rest of the line.
TEST(CSVReader, ParseCSVLineSplitsFieldsOutsideQuotes) {
    const LineCase cases[] = {
        {"1,苹果", {"1", "苹果"}},
        {"1,\"a,b\"", {"1", "a,b"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a\"b,c\"d", {"ab,cd"}},  // quotes may open and close inside a field
        {",,", {"", "", ""}},      // n commas give n + 1 fields
        {"", {""}},
        {" a , b ", {" a ", " b "}},  // spaces stay until the row is built
        {"\"\"", {""}},               // an empty quoted field
        {"\"{1,2}\",(3,4)", {"{1,2}", "(3", "4)"}},
        {"\"open,never closed", {"open,never closed"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CSVDataManager::ParseCSVLine(c.line), c.fields) << c.line;
}

TEST(CSVReader, QuotedFieldWithCommaBecomesOneCell) {
    CSVTable rows = CSVDataManager::ReadCSV("ID,itemName\n1,\"苹果,甜\"\"脆\"\"\"\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (CSVRow{{"ID", "1"}, {"itemName", "苹果,甜\"脆\""}}));
}

// Header names are trimmed as well as cells, and the ideographic space U+3000 counts as a space.
TEST(CSVReader, RowsAreTrimmedAndKeepColumnOrder) {
    CSVTable rows = CSVDataManager::ReadCSV(" ID , 剩余天数 ,需要金币\r\n 1 , 3\t,\u300040\u3000\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (CSVRow{{"ID", "1"}, {"剩余天数", "3"}, {"需要金币", "40"}}));
}

// The line has three fields to match the three header names, yet the row ends up with two cells,
// because the second "name" overwrites the first.
TEST(CSVReader, RepeatedColumnKeepsTheLaterField) {
    CSVTable rows = CSVDataManager::ReadCSV("ID,name,name\n1,first,second\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (CSVRow{{"ID", "1"}, {"name", "second"}}));
}

TEST(CSVReader, MismatchedLineIsSkippedWithItsNumberAmongNonEmptyLines) {
    LogCapture log;
    // Lines: header (1), "1,a" (2), "2" (3, one field short), "3,c,extra" (4); the empty lines and
    // every kind of line break do not count.
    CSVTable rows = CSVDataManager::ReadCSV("ID,name\r\n\r\n1,a\n\n2\r3,c,extra\n\n4,d");
    // Skipped lines leave no gap, so the row with id 4 directly follows the row with id 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].second, "1");
    EXPECT_EQ(rows[1][0].second, "4");
    EXPECT_TRUE(log.Has(LogLevel::Warning, "第 3 行列数不匹配（找到 1 列，应为 2 列），跳过该行"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "第 4 行列数不匹配（找到 3 列，应为 2 列），跳过该行"));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
}

// Emptiness is judged before trimming. Three spaces are therefore a line with one field where two
// are needed, and the line also counts in the numbering.
TEST(CSVReader, LineOfSpacesIsNotEmpty) {
    LogCapture log;
    CSVTable rows = CSVDataManager::ReadCSV("ID,name\n   \n1,a\n");
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "第 2 行列数不匹配（找到 1 列，应为 2 列），跳过该行"));
}

// Text made only of line breaks is treated like no text at all.
TEST(CSVReader, EmptyTextHasNoRows) {
    for (const char* text : {"", "\n\r\n\r"}) {
        LogCapture log;
        EXPECT_TRUE(CSVDataManager::ReadCSV(text).empty());
        EXPECT_TRUE(log.Has(LogLevel::Warning, "CSV内容为空"));
    }
    LogCapture log;
    EXPECT_TRUE(CSVDataManager::ReadCSV("ID,name\n").empty());  // a header alone is no warning
    EXPECT_EQ(log.lines.size(), 0u);
}

// An optional sign and surrounding spaces are accepted, but the whole text must be a number that
// fits in 32 bits. 2147483648 is one above the maximum and fails, while -2147483648 is the minimum
// and passes.
TEST(CSVReader, TrimAndStrictIntegerParse) {
    EXPECT_EQ(CSVDataManager::Trim("\u3000\t 苹果 \u00a0"), "苹果");
    EXPECT_EQ(CSVDataManager::Trim("   "), "");
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    const IntCase cases[] = {{"42", true, 42},
                             {" -7 ", true, -7},
                             {"+3", true, 3},
                             {"03", true, 3},
                             {"", false, 0},
                             {"1.5", false, 0},
                             {"2147483648", false, 0},
                             {"1e3", false, 0},
                             {"+-1", false, 0},
                             {"x1", false, 0},
                             {"-2147483648", true, INT32_MIN}};
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(CSVDataManager::TryParseInt(c.text, v), c.ok) << c.text;
        // The output is compared only after a successful parse, so these cases set no rule for its
        // value after a failure.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
