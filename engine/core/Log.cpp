#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

namespace Log {
namespace {

struct State {
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, Listener> listeners;
    int nextId = 1;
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
        }
    }
    if (s.dispatching || s.listeners.empty()) return;
    s.dispatching = true;
    std::string line(text);
    // Copy so that a listener may remove itself or others while being called.
    auto listeners = s.listeners;
    for (auto& [id, fn] : listeners) {
        if (s.listeners.count(id)) fn(level, line);
    }
    s.dispatching = false;
}

int AddListener(Listener listener) {
    State& s = state();
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveListener(int id) { state().listeners.erase(id); }

void SetConsoleOutput(bool enabled) { state().console = enabled; }

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace Log
