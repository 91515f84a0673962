#pragma once
// A scene asset, assets/scenes/<name>.json: {"objects": [node, ...]}, each root object written
// like a template (references are relative to that root object; "template" nodes instantiate other
// templates). Loading a scene makes it the only loaded scene: the objects marked to survive scene
// loads stay, the old scenes are unloaded (with the scene-unloaded notification) and the scene's
// root objects are instantiated.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Template;

class SceneAsset {
public:
    ~SceneAsset();
    const std::string& name() const { return name_; }
    std::size_t objectCount() const { return objects_.size(); }
    // Instantiates the root objects into the active scene.
    void InstantiateObjects() const;

    // Null, with error lines naming "scenes/<name>.json" and the place, when anything is wrong.
    static std::unique_ptr<SceneAsset> Parse(const std::string& name, std::string_view json);

private:
    SceneAsset() = default;
    static std::unique_ptr<SceneAsset> Read(const std::string& name, std::string_view json);
    std::string name_;
    std::vector<std::unique_ptr<Template>> objects_;
};

namespace Scenes {

// Replaces the loaded scenes by the scene of that name; false (and nothing changes) when the asset
// is missing or broken.
bool Load(const std::string& name);
// The same on a later frame; done gets the result. False at once, without calling done, when there
// is no scene of that name.
bool LoadAsync(const std::string& name, std::function<void(bool)> done);

}  // namespace Scenes
