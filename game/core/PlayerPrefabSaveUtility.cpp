/*
 * Keeps one JSON object in memory and writes it out whole after each change. Reads and writes go
 * through Store(), which reloads the file when the data directory differs from the one last read.
 * Save() writes store_ as it stands, so a setter has to call Store() first.
 */
#include "game/core/PlayerPrefabSaveUtility.h"

#include "game/core/JsonSaveManager.h"

nlohmann::ordered_json& PlayerPrefabSaveUtility::Store() {
    std::filesystem::path dir = JsonSaveManager::SaveBasePath();
    // loadedFrom_ starts empty, and an empty optional differs from any path, so the first call
    // loads too.
    if (loadedFrom_ != dir) {
        loadedFrom_ = dir;
        store_ = nlohmann::ordered_json::object();
        // A store that was never written is simply empty, not worth a warning.
        std::error_code ec;
        if (std::filesystem::exists(JsonSaveManager::PathOf(PrefsFile), ec)) {
            auto loaded = JsonSaveManager::LoadData<nlohmann::ordered_json>(PrefsFile);
            if (loaded && loaded->is_object()) store_ = std::move(*loaded);
        }
    }
    return store_;
}

void PlayerPrefabSaveUtility::Save() {
    JsonSaveManager::SaveData(store_, PrefsFile);
}

void PlayerPrefabSaveUtility::SaveInt(const std::string& key, int value) {
    Store()[key] = value;
    Save();
}

float PlayerPrefabSaveUtility::LoadInt(const std::string& key) {
    auto& store = Store();
    auto it = store.find(key);
    if (it == store.end() || !it->is_number_integer()) return 0.0f;
    return static_cast<float>(it->get<int>());
}

void PlayerPrefabSaveUtility::SaveFloat(const std::string& key, float value) {
    Store()[key] = value;
    Save();
}

float PlayerPrefabSaveUtility::LoadFloat(const std::string& key) {
    auto& store = Store();
    auto it = store.find(key);
    if (it == store.end() || !it->is_number_float()) return 0.0f;
    return it->get<float>();
}

void PlayerPrefabSaveUtility::SaveBool(const std::string& key, bool value) {
    SaveInt(key, value ? 1 : 0);
}

bool PlayerPrefabSaveUtility::LoadBool(const std::string& key) {
    // Any nonzero integer counts as true; a float under the key reads as false, because LoadInt
    // answers 0 for it.
    return LoadInt(key) != 0.0f;
}
