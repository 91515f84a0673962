#pragma once
// A fresh engine for tests of the game's start-up, UI and panels: every game component registered,
// saves in a temporary folder, the window's screen size, sound on a silent output that keeps the
// engine's time, and the architecture torn down afterwards.
// Assets come from the built-in content, optionally with a test folder laid over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Screen.h"
#include "framework/BindableProperty.h"
#include "game/core/GameArchitecture.h"
#include "game/core/GameComponents.h"
#include "services/AudioManager.h"
#include "support/TempDir.h"

// Assets from the first folder that has them.
class LayeredAssetProvider : public IAssetProvider {
  public:
    explicit LayeredAssetProvider(std::vector<std::filesystem::path> roots) {
        for (auto& r : roots) layers_.push_back(std::make_unique<FolderAssetProvider>(r));
    }
    std::optional<std::vector<uint8_t>> Read(AssetKind kind, const std::string& name) override {
        for (auto& l : layers_)
            if (l->Exists(kind, name)) return l->Read(kind, name);
        return std::nullopt;
    }
    bool Exists(AssetKind kind, const std::string& name) override {
        return std::any_of(layers_.begin(), layers_.end(), [&](auto& l) { return l->Exists(kind, name); });
    }
    std::vector<std::string> Names(AssetKind kind) override {
        std::set<std::string> all;
        for (auto& l : layers_)
            for (auto& n : l->Names(kind)) all.insert(n);
        return {all.begin(), all.end()};
    }

  private:
    std::vector<std::unique_ptr<FolderAssetProvider>> layers_;
};

class GameTest : public ::testing::Test {
  protected:
    // Saves go to a fresh folder; set before anything creates the architecture.
    struct Setup {
        Setup() {
            ComparerAutoRegister::AutoRegister();
            RegisterGameComponents();
            Screen::SetSize(450, 800);
            Screen::SetSafeArea(std::nullopt);
        }
    };
    struct DataFolder {
        explicit DataFolder(const std::filesystem::path& p) { Platform::SetDataDirectory(p); }
        ~DataFolder() { Platform::SetDataDirectory({}); }
    };
    // Runs after the engine is gone, so no component outlives the models it points at.
    struct ArchitectureReset {
        ~ArchitectureReset() { GameArch()->Deinit(); }
    };
    // Lays a folder of test assets over the built-in ones for the rest of the test.
    static void UseTestAssets(const std::filesystem::path& folder) {
        Assets::SetProvider(std::make_unique<LayeredAssetProvider>(
            std::vector<std::filesystem::path>{folder, Assets::DefaultRoot()}));
    }
    struct AssetsReset {
        ~AssetsReset() { Assets::SetProvider(nullptr); }
    };
    struct SilentAudio {
        explicit SilentAudio(SilentAudioOutput::Clock clock) {
            AudioOutput::Set(std::make_unique<SilentAudioOutput>(std::move(clock)));
        }
        ~SilentAudio() { AudioOutput::Set(nullptr); }
    };

    // An audio manager of its own, for tests of what panels play.
    AudioManager* AddAudioManager() {
        GameObject* go = GameObject::Create("Audio");
        go->SetSurvivesSceneLoads();
        return go->AddComponent<AudioManager>();
    }
    // The players of a clip in use now, and how many of them loop.
    static int Playing(const std::string& clip, int* looping = nullptr) {
        int n = 0;
        if (looping) *looping = 0;
        if (AudioManager* audio = AudioManager::Instance())
            for (auto& s : audio->audioSourcesList())
                if (s && s->clip() && s->clip()->name == clip) {
                    ++n;
                    if (looping && s->loop()) ++*looping;
                }
        return n;
    }

    Setup setup_;
    TempDir dir_;
    DataFolder data_{dir_.path()};
    ArchitectureReset arch_;
    AssetsReset assets_;
    SilentAudio audio_{[this] { return static_cast<double>(engine.unscaledTime()); }};
    Engine engine;
};
