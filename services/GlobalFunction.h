#pragma once
// Date helpers on the platform clock, one shared text builder and a random pick of distinct indices.
#include <optional>
#include <string>
#include <vector>

class GlobalFunction {
public:
    // Seconds since local midnight.
    static int GetSceFormCurrTime();
    // The local date and time now, "yyyy-MM-dd HH:mm:ss".
    static std::string GetDate();
    // Whether date ("yyyy-MM-dd HH:mm:ss") falls on today's local date. False for the empty text;
    // a date in another format is logged as an error and answers false.
    static bool IsSameDate(const std::string& date);
    // The shared builder, emptied. Callers finish with it before anyone else asks for it.
    static std::string& GetStringBuilder();
    // n distinct indices from 0 to arrayLength - 1 in random order; none when arrayLength < n.
    static std::optional<std::vector<int>> GetRandomIndicesWithList(int arrayLength, int n);
};
