#pragma once
// Logging: three levels on spdlog, and a hook through which every logged line reaches listeners
// (the on-screen console and the tests listen).
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

enum class LogLevel { Info, Warning, Error };

namespace Log {

using Listener = std::function<void(LogLevel, const std::string&)>;

void Write(LogLevel level, std::string_view text);

inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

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

// Returns an id for RemoveListener. Listeners run on the logging thread (the main thread);
// a line logged from inside a listener reaches the console sink but not the listeners again.
int AddListener(Listener listener);
void RemoveListener(int id);

// Console output; on by default. Tests turn it off to keep their output readable.
void SetConsoleOutput(bool enabled);

const char* LevelName(LogLevel level);

}  // namespace Log
