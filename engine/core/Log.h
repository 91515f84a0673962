#pragma once
// Logging on spdlog: information, warnings, errors and caught exceptions, and a hook through
// which every logged line reaches listeners (the on-screen console and the tests listen). Errors
// and exceptions carry the stack they were logged from. The latest lines are kept, so that a
// listener that comes late (the console) can still show the start of the run.
#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Platform.h"

class StackTrace;

enum class LogLevel { Info, Warning, Error, Exception };

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string text;
    LocalDateTime time;                       // local time it was logged at
    std::shared_ptr<const StackTrace> stack;  // errors and exceptions only
    uint64_t serial = 0;                      // counts the run's lines from 1
};

namespace Log {

using Listener = std::function<void(LogLevel, const std::string&)>;
using RecordListener = std::function<void(const LogRecord&)>;

void Write(LogLevel level, std::string_view text);

inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }
// An exception that was caught and handled; text says what it stopped.
inline void Exception(std::string_view text) { Write(LogLevel::Exception, text); }

// Message templates use positional fields: "解锁格子: {0}".
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Exception(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Exception, fmt::format(f, std::forward<A>(a)...));
}

// Returns an id for RemoveListener. Listeners run on the logging thread (the main thread);
// a line logged from inside a listener reaches the console sink but not the listeners again.
int AddListener(Listener listener);
int AddRecordListener(RecordListener listener);
void RemoveListener(int id);

// The latest lines of the run, oldest first (at most kHistorySize).
inline constexpr std::size_t kHistorySize = 200;
std::vector<LogRecord> History();
void ClearHistory();

// Console output; on by default. Tests turn it off to keep their output readable.
void SetConsoleOutput(bool enabled);

const char* LevelName(LogLevel level);

}  // namespace Log
