// The log keeps the start of the run for listeners that come late, and errors carry the stack
// they were logged from.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/StackTrace.h"

namespace {

void __attribute__((noinline)) FailDeepInside() {
    Log::Error("deep failure");
}

TEST(LogTest, TheLatestLinesAreKeptForListenersThatComeLate) {
    Log::ClearHistory();
    Log::Info("运行模式：HostPlayMode");
    for (std::size_t i = 0; i < Log::kHistorySize + 5; ++i) Log::Warning("line {0}", i);
    auto history = Log::History();
    ASSERT_EQ(history.size(), Log::kHistorySize);
    EXPECT_EQ(history.front().text, "line 5");
    EXPECT_EQ(history.back().text, "line " + std::to_string(Log::kHistorySize + 4));
    EXPECT_EQ(history.back().level, LogLevel::Warning);
    EXPECT_FALSE(history.back().stack);  // only errors and exceptions carry one
}

TEST(LogTest, ErrorsAndExceptionsCarryTheStackTheyWereLoggedFrom) {
    std::vector<LogRecord> got;
    int id = Log::AddRecordListener([&](const LogRecord& r) { got.push_back(r); });
    FailDeepInside();
    Log::Exception("caught: {0}", "boom");
    Log::RemoveListener(id);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].level, LogLevel::Exception);
    EXPECT_EQ(got[1].text, "caught: boom");
    ASSERT_TRUE(got[0].stack);
    const std::string& text = got[0].stack->Text();
    // The innermost frame is the function that logged, named with its file and line.
    EXPECT_EQ(text.rfind("  at ", 0), 0u) << text;
    EXPECT_NE(text.substr(0, text.find('\n')).find("FailDeepInside"), std::string::npos) << text;
    EXPECT_NE(text.find("LogTest.cpp:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Log::Write"), std::string::npos) << text;
}

}  // namespace
