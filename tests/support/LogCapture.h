/*
 * A listener added to the log by the constructor and removed by the destructor appends each line
 * with its level to one list, in order of arrival. The queries scan that list, so they see what
 * was logged since construction or the last Clear.
 */
#pragma once
// Collects every logged line while it lives, for tests that check exact log texts.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

class LogCapture {
public:
    LogCapture() {
        id_ = Log::AddListener([this](LogLevel level, const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LogCapture() { Log::RemoveListener(id_); }
    // The listener holds this object's address and id_ is to be removed once; a copy would receive
    // no lines and remove the same id again.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Compares the whole text; a part of a line does not match.
    bool Has(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.second == text; });
    }
    bool Has(LogLevel level, const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.first == level && l.second == text; });
    }
    int Count(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.second == text; }));
    }
    bool HasPrefix(LogLevel level, const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.first == level && l.second.rfind(prefix, 0) == 0; });
    }
    int CountLevel(LogLevel level) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.first == level; }));
    }
    void Clear() { lines.clear(); }

    std::vector<std::pair<LogLevel, std::string>> lines;

private:
    int id_;
};
