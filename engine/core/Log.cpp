/*
 * Every line goes through Write, which prints it, stores it in the history and then hands it to
 * the listeners, in that order. One State, built on first use, holds the logger, the listeners and
 * the history for all functions here. It has no lock, so calls must stay on one thread.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <map>

#include "engine/core/StackTrace.h"

namespace Log {
namespace {

struct State {
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, RecordListener> listeners;
    std::deque<LogRecord> history;
    int nextId = 1;
    uint64_t serial = 0;
    bool console = true;
    bool dispatching = false;

    State() {
        logger = std::make_shared<spdlog::logger>("game", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        logger->set_level(spdlog::level::info);
    }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Write(LogLevel level, std::string_view text) {
    State& s = state();
    if (s.console) {
        switch (level) {
            case LogLevel::Info: s.logger->info(text); break;
            case LogLevel::Warning: s.logger->warn(text); break;
            case LogLevel::Error: s.logger->error(text); break;
            case LogLevel::Exception: s.logger->critical(text); break;
        }
    }
    LogRecord record;
    record.level = level;
    record.text = std::string(text);
    record.time = Platform::Clock().Now();
    // Counts lines even while console output is off, and ClearHistory does not restart it.
    record.serial = ++s.serial;
    if (level == LogLevel::Error || level == LogLevel::Exception) record.stack = StackTrace::Capture();
    s.history.push_back(record);
    if (s.history.size() > kHistorySize) s.history.pop_front();
    // A line logged by a listener stops here, already printed and stored; going on would call the
    // listeners again without end.
    if (s.dispatching || s.listeners.empty()) return;
    s.dispatching = true;
    // Copy so that a listener may remove itself or others while being called.
    auto listeners = s.listeners;
    for (auto& [id, fn] : listeners) {
        // Looks the id up again: if listener 1 removes listener 2, the copy still holds 2 but it
        // is skipped. One added meanwhile waits for the next line.
        if (s.listeners.count(id)) fn(record);
    }
    s.dispatching = false;
}

int AddRecordListener(RecordListener listener) {
    State& s = state();
    // Ids only grow, and the map is ordered by id, so listeners run in the order they were added.
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

int AddListener(Listener listener) {
    return AddRecordListener([fn = std::move(listener)](const LogRecord& r) { fn(r.level, r.text); });
}

void RemoveListener(int id) { state().listeners.erase(id); }

std::vector<LogRecord> History() {
    auto& h = state().history;
    return {h.begin(), h.end()};
}

void ClearHistory() { state().history.clear(); }

void SetConsoleOutput(bool enabled) { state().console = enabled; }

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "?";
}

}  // namespace Log
