/*
 * Offers static helpers built on the platform's clock and random source. GetDate writes the text
 * form that ParseDate reads, and IsSameDate runs both dates through that parser before comparing
 * year, month and day. GetStringBuilder hands out one static string, so a later call wipes the
 * text an earlier caller still refers to.
 */
#include "services/GlobalFunction.h"

#include <fmt/format.h>

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Exactly "yyyy-MM-dd HH:mm:ss", and a real date and time.
bool ParseDate(const std::string& s, LocalDateTime& out) {
    // Here 'd' stands for a digit and other characters for themselves. Checking this shape first
    // means std::stoi below meets digits only.
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    if (s.size() != sizeof(pattern) - 1) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
        if (pattern[i] == 'd' ? !digit : s[i] != pattern[i]) return false;
    }
    auto num = [&](std::size_t at, std::size_t len) { return std::stoi(s.substr(at, len)); };
    out = {num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes days.
    if (out.year < 1 || out.month < 1 || out.month > 12 || out.day < 1) return false;
    // 2023-02-29 fails against 28, while 2024-02-29 passes against 28 + 1.
    int maxDay = days[out.month - 1] + (out.month == 2 && IsLeap(out.year) ? 1 : 0);
    return out.day <= maxDay && out.hour <= 23 && out.minute <= 59 && out.second <= 59;
}

}  // namespace

int GlobalFunction::GetSceFormCurrTime() {
    LocalDateTime now = Platform::Clock().Now();
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    return now.hour * 3600 + now.minute * 60 + now.second;
}

std::string GlobalFunction::GetDate() {
    LocalDateTime t = Platform::Clock().Now();
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute,
                       t.second);
}

bool GlobalFunction::IsSameDate(const std::string& date) {
    if (date.empty()) return false;
    LocalDateTime now, other;
    if (!ParseDate(GetDate(), now) || !ParseDate(date, other)) {
        Log::Error("IsSameDate: '{0}' is not a date of the form yyyy-MM-dd HH:mm:ss", date);
        return false;
    }
    return now.year == other.year && now.month == other.month && now.day == other.day;
}

std::string& GlobalFunction::GetStringBuilder() {
    static std::string builder;
    builder.clear();
    return builder;
}

std::optional<std::vector<int>> GlobalFunction::GetRandomIndicesWithList(int arrayLength, int n) {
    if (arrayLength < n) return std::nullopt;
    std::vector<int> rest;
    for (int i = 0; i < arrayLength; ++i) rest.push_back(i);
    std::vector<int> picked;
    // A picked entry leaves rest, so no index repeats: from 0, 1, 2, 3 position 1 picks 1, and
    // position 1 of the remaining 0, 2, 3 picks 2. With n equal to arrayLength the result is a
    // full shuffle.
    for (int k = 0; k < n; ++k) {
        int at = Platform::Random().Range(0, static_cast<int>(rest.size()) - 1);
        picked.push_back(rest[at]);
        rest.erase(rest.begin() + at);
    }
    return picked;
}
