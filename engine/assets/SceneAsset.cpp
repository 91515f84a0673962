/*
 * Turns scene JSON into a list of root templates and swaps the running scenes for one built from
 * them. Parse wraps Read so that an exception ends as a log line and null. Load fetches the asset,
 * replaces the loaded scenes, then instantiates the roots; LoadAsync posts that same Load to the
 * engine.
 */
#include "engine/assets/SceneAsset.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

SceneAsset::~SceneAsset() = default;

std::unique_ptr<SceneAsset> SceneAsset::Parse(const std::string& name, std::string_view text) {
    try {
        return Read(name, text);
    } catch (const std::exception& e) {
        Log::Error("scenes/{0}.json: cannot be read: {1}", name, e.what());
        return nullptr;
    }
}

std::unique_ptr<SceneAsset> SceneAsset::Read(const std::string& name, std::string_view text) {
    std::string file = "scenes/" + name + ".json";
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("{0}: invalid JSON", file);
        return nullptr;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        Log::Error("{0}: /: expected {{\"objects\": [...]}}", file);
        return nullptr;
    }
    // Faults from here on only clear this flag, so one run reports unknown members and faulty root
    // objects together.
    bool ok = true;
    for (auto& [key, value] : j.items())
        if (key != "objects") {
            Log::Error("{0}: /: unknown member '{1}'", file, key);
            ok = false;
        }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SceneAsset> scene(new SceneAsset());
    scene->name_ = name;
    const auto& objects = j["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto t = Template::FromJson("GameObject", objects[i], file, "/objects/" + std::to_string(i));
        if (!t) ok = false;
        scene->objects_.push_back(std::move(t));
    }
    if (!ok) return nullptr;
    return scene;
}

void SceneAsset::InstantiateObjects() const {
    for (auto& t : objects_) t->Instantiate(nullptr);
}

namespace Scenes {

bool Load(const std::string& name) {
    Engine* engine = Engine::Current();
    const SceneAsset* scene = Assets::Load<SceneAsset>(name);
    // Tested before ReplaceScenes, so a failed load leaves the current scenes alone.
    if (!engine || !scene) return false;
    engine->ReplaceScenes(name);
    scene->InstantiateObjects();
    return true;
}

bool LoadAsync(const std::string& name, std::function<void(bool)> done) {
    Engine* engine = Engine::Current();
    if (!engine || !Assets::Provider().Exists(AssetKind::Scene, name)) return false;
    // The name is captured by value because the caller's string may be gone by then. An asset that
    // exists but does not parse gives done(false).
    engine->Post([name, done = std::move(done)] {
        bool ok = Load(name);
        if (done) done(ok);
    });
    return true;
}

}  // namespace Scenes
