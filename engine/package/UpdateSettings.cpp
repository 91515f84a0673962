/*
 * Turns the JSON text of the update settings into an UpdateSettings, starting from the defaults
 * and overwriting just the members that pass their checks. Faults are collected in errors, not
 * thrown, and a usable object is returned in any case, so the caller has to look at errors to
 * notice a bad file.
 */
#include "engine/package/UpdateSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>

UpdateSettings UpdateSettings::Parse(const std::string& text, std::vector<std::string>& errors) {
    UpdateSettings s;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back("the update settings are no JSON object");
        return s;
    }
    auto number = [&](const char* key, double lo, double hi, auto& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
            it->get<double>() > hi) {
            errors.push_back(std::string("update setting '") + key + "' must be a number from " +
                             std::to_string(lo) + " to " + std::to_string(hi));
            return;
        }
        // The range check above comes first because converting an out-of-range double to an
        // integer is undefined. Integer members lose their fraction: 2.9 is stored as 2.
        out = static_cast<std::decay_t<decltype(out)>>(it->get<double>());
    };
    number("connectTimeoutSeconds", 1, 600, s.connectTimeoutSeconds);
    number("lowSpeedBytesPerSecond", 1, 1e9, s.lowSpeedBytesPerSecond);
    number("lowSpeedSeconds", 1, 600, s.lowSpeedSeconds);
    number("retryDelaySeconds", 0, 600, s.retryDelaySeconds);
    // Whole numbers up to 1e15 lie below 2^53, so they pass through double exactly.
    number("maxFileBytes", 1, 1e15, s.maxFileBytes);
    number("maxPackageBytes", 1, 1e15, s.maxPackageBytes);
    number("headlessNetworkWaitSeconds", 0, 600, s.headlessNetworkWaitSeconds);
    if (auto keys = j.find("publisherKeys"); keys != j.end()) {
        if (!keys->is_array()) {
            errors.push_back("update setting 'publisherKeys' must be a list of keys");
        } else {
            // A bad entry is reported and skipped while the others are kept. Whether a string
            // really is a key is not tested here.
            for (auto& k : *keys) {
                if (k.is_string() && !k.get<std::string>().empty())
                    s.publisherKeys.push_back(k.get<std::string>());
                else
                    errors.push_back("update setting 'publisherKeys' holds something that is no key");
            }
        }
    }
    return s;
}
