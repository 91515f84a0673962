#pragma once
// Scoped replacements of the platform services the game's data core uses.
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Platform.h"
#include "game/core/JsonSaveManager.h"

// Text assets read from a folder for the life of the object.
class ScopedAssets {
  public:
    explicit ScopedAssets(const std::filesystem::path& root) {
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(root));
    }
    ~ScopedAssets() { Assets::SetProvider(nullptr); }
    ScopedAssets(const ScopedAssets&) = delete;
    ScopedAssets& operator=(const ScopedAssets&) = delete;
};

// A random source that records the ranges asked for and answers their lower bound.
class RecordingRandom : public IRandom {
  public:
    explicit RecordingRandom(std::vector<std::pair<int, int>>* calls) : calls_(calls) {}
    int Range(int lo, int hi) override {
        calls_->emplace_back(lo, hi);
        return lo;
    }
    float Value() override { return 0.0f; }

  private:
    std::vector<std::pair<int, int>>* calls_;
};

class ScopedRecordingRandom {
  public:
    ScopedRecordingRandom() { Platform::SetRandom(std::make_unique<RecordingRandom>(&calls)); }
    ~ScopedRecordingRandom() { Platform::SetRandom(nullptr); }
    ScopedRecordingRandom(const ScopedRecordingRandom&) = delete;
    ScopedRecordingRandom& operator=(const ScopedRecordingRandom&) = delete;
    std::vector<std::pair<int, int>> calls;
};

// Saves go to a fresh directory for the life of the object.
class ScopedDataDirectory {
  public:
    explicit ScopedDataDirectory(std::filesystem::path dir) { Platform::SetDataDirectory(std::move(dir)); }
    // Back to the default directory, once every save is on the disk.
    ~ScopedDataDirectory() {
        JsonSaveManager::Shutdown();
        Platform::SetDataDirectory({});
    }
    ScopedDataDirectory(const ScopedDataDirectory&) = delete;
    ScopedDataDirectory& operator=(const ScopedDataDirectory&) = delete;
};
