#pragma once
// A small key/value preference store, kept as a JSON file in the data directory. Integers and
// booleans are stored as integers, floats as floats; a key read as another kind than it was
// stored as, or a missing key, reads as 0.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/Architecture.h"

class PlayerPrefabSaveUtility : public IUtility {
  public:
    static constexpr const char* PrefsFile = "playerPrefs.json";

    void SaveInt(const std::string& key, int value);
    // The stored integer, as a float.
    float LoadInt(const std::string& key);
    void SaveFloat(const std::string& key, float value);
    float LoadFloat(const std::string& key);
    // Stored as the integer 1 or 0.
    void SaveBool(const std::string& key, bool value);
    bool LoadBool(const std::string& key);

  private:
    // The store of the current data directory, read from its file on first use.
    nlohmann::ordered_json& Store();
    void Save();

    std::optional<std::filesystem::path> loadedFrom_;
    nlohmann::ordered_json store_ = nlohmann::ordered_json::object();
};
